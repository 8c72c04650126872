#!/usr/bin/python3
"""Generate the editor's dot-matrix faces (OpenType with CFF outlines).

Writes resources/bedstead-semicondensed.otf, -boldsemicondensed.otf and
-boldextended.otf, or the same three files into the directory given as the
only argument. Needs only Python 3 and fontTools (Debian python3-fonttools).
The output is byte-for-byte reproducible for a given fontTools version.

Design
------
Every glyph is a 5 x 9 matrix of dots: 7 rows from the baseline up to the
cap height (x-height is row 5) and 2 descender rows. Dots that touch
horizontally or vertically are joined into straight strokes; two dots that
touch only diagonally are joined by a 45-degree band (character rounding),
which smooths the steps of diagonals and curves.

The faces cover Latin-1. A letter with an accent is built from its base
letter: the accent takes the top row, one row clear of the x-height, so that
it stays apart from the letter; a capital then stands on a five-row body, as
the full one leaves no room above it. The cedilla hangs from the letter into
the descender rows.

The outline is built on a fine square grid (12 sub-units per dot pitch). Each
grid square is split by its diagonals into four triangles; every stroke shape
(dot squares, joining bars, diagonal bands) has its edges on those lines, so
the union of all shapes is exactly a set of triangles. The boundary of that
set, traced with the filled side on the left, gives overlap-free contours:
outer contours counter-clockwise, counters clockwise, as CFF expects.
"""

import calendar
import math
import os
import sys
import unicodedata

from fontTools.agl import UV2AGL
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUT = os.path.normpath(os.path.join(HERE, "..", "resources"))

# Fixed build date, so that the output does not depend on when it was made.
MAC_EPOCH_OFFSET = 2082844800  # seconds from 1904-01-01 to 1970-01-01
TIMESTAMP = calendar.timegm((2024, 1, 1, 0, 0, 0)) + MAC_EPOCH_OFFSET

UPM = 1000
COLS, ROWS_UP, ROWS_DOWN = 5, 7, 2
PITCH = 12      # grid units per dot pitch
SY = 9          # font units per grid unit, vertical (dot pitch 108)
ASCENT, DESCENT = 770, 230

FAMILY = "Vesk Matrix"
VERSION = "1.000"

# name suffix, weight class, width class, stroke width and band width (grid
# units), horizontal font units per grid unit
STYLES = {
    "bedstead-semicondensed.otf": dict(
        width_name="SemiCondensed", weight_name="Medium",
        weight=500, width=4, stroke=8, band=12, sx=7),
    "bedstead-boldsemicondensed.otf": dict(
        width_name="SemiCondensed", weight_name="Bold",
        weight=700, width=4, stroke=12, band=16, sx=7),
    "bedstead-boldextended.otf": dict(
        width_name="Extended", weight_name="Bold",
        weight=700, width=7, stroke=12, band=16, sx=11),
}

# Glyph table. A header line names the character (or the glyph, for "space"
# and ".notdef"); then 7 rows from the cap height down to the baseline, and
# optionally 2 descender rows. '#' is a dot.
GLYPH_TABLE = r"""
.notdef
#####
#...#
#...#
#...#
#...#
#...#
#####
space
.....
.....
.....
.....
.....
.....
.....
!
..#..
..#..
..#..
..#..
..#..
.....
..#..
"
.#.#.
.#.#.
.#.#.
.....
.....
.....
.....
#
.#.#.
.#.#.
#####
.#.#.
#####
.#.#.
.#.#.
$
..#..
.####
#.#..
.###.
..#.#
####.
..#..
%
##...
##..#
...#.
..#..
.#...
#..##
...##
&
.##..
#..#.
#.#..
.#...
#.#.#
#..#.
.##.#
'
..#..
..#..
..#..
.....
.....
.....
.....
(
...#.
..#..
.#...
.#...
.#...
..#..
...#.
)
.#...
..#..
...#.
...#.
...#.
..#..
.#...
*
.....
..#..
#.#.#
.###.
#.#.#
..#..
.....
+
.....
..#..
..#..
#####
..#..
..#..
.....
,
.....
.....
.....
.....
.....
..#..
..#..
.#...
.....
-
.....
.....
.....
#####
.....
.....
.....
.
.....
.....
.....
.....
.....
.....
..#..
/
.....
....#
...#.
..#..
.#...
#....
.....
0
.###.
#...#
#..##
#.#.#
##..#
#...#
.###.
1
..#..
.##..
..#..
..#..
..#..
..#..
.###.
2
.###.
#...#
....#
..##.
.#...
#....
#####
3
#####
...#.
..#..
...#.
....#
#...#
.###.
4
...#.
..##.
.#.#.
#..#.
#####
...#.
...#.
5
#####
#....
####.
....#
....#
#...#
.###.
6
..##.
.#...
#....
####.
#...#
#...#
.###.
7
#####
....#
...#.
..#..
.#...
.#...
.#...
8
.###.
#...#
#...#
.###.
#...#
#...#
.###.
9
.###.
#...#
#...#
.####
....#
...#.
.##..
:
.....
.....
..#..
.....
.....
.....
..#..
;
.....
.....
..#..
.....
.....
..#..
..#..
.#...
.....
<
...#.
..#..
.#...
#....
.#...
..#..
...#.
=
.....
.....
#####
.....
#####
.....
.....
>
.#...
..#..
...#.
....#
...#.
..#..
.#...
?
.###.
#...#
....#
...#.
..#..
.....
..#..
@
.###.
#...#
#.###
#.#.#
#.###
#....
.####
A
.###.
#...#
#...#
#...#
#####
#...#
#...#
B
####.
#...#
#...#
####.
#...#
#...#
####.
C
.###.
#...#
#....
#....
#....
#...#
.###.
D
####.
#...#
#...#
#...#
#...#
#...#
####.
E
#####
#....
#....
####.
#....
#....
#####
F
#####
#....
#....
####.
#....
#....
#....
G
.###.
#...#
#....
#.###
#...#
#...#
.####
H
#...#
#...#
#...#
#####
#...#
#...#
#...#
I
.###.
..#..
..#..
..#..
..#..
..#..
.###.
J
..###
...#.
...#.
...#.
...#.
#..#.
.##..
K
#...#
#..#.
#.#..
##...
#.#..
#..#.
#...#
L
#....
#....
#....
#....
#....
#....
#####
M
#...#
##.##
#.#.#
#.#.#
#...#
#...#
#...#
N
#...#
#...#
##..#
#.#.#
#..##
#...#
#...#
O
.###.
#...#
#...#
#...#
#...#
#...#
.###.
P
####.
#...#
#...#
####.
#....
#....
#....
Q
.###.
#...#
#...#
#...#
#.#.#
#..#.
.##.#
R
####.
#...#
#...#
####.
#.#..
#..#.
#...#
S
.###.
#...#
#....
.###.
....#
#...#
.###.
T
#####
..#..
..#..
..#..
..#..
..#..
..#..
U
#...#
#...#
#...#
#...#
#...#
#...#
.###.
V
#...#
#...#
#...#
#...#
#...#
.#.#.
..#..
W
#...#
#...#
#...#
#.#.#
#.#.#
#.#.#
.#.#.
X
#...#
#...#
.#.#.
..#..
.#.#.
#...#
#...#
Y
#...#
#...#
.#.#.
..#..
..#..
..#..
..#..
Z
#####
....#
...#.
..#..
.#...
#....
#####
[
.###.
.#...
.#...
.#...
.#...
.#...
.###.
\
.....
#....
.#...
..#..
...#.
....#
.....
]
.###.
...#.
...#.
...#.
...#.
...#.
.###.
^
..#..
.#.#.
#...#
.....
.....
.....
.....
_
.....
.....
.....
.....
.....
.....
.....
#####
.....
`
.#...
..#..
.....
.....
.....
.....
.....
a
.....
.....
.###.
....#
.####
#...#
.####
b
#....
#....
####.
#...#
#...#
#...#
####.
c
.....
.....
.####
#....
#....
#....
.####
d
....#
....#
.####
#...#
#...#
#...#
.####
e
.....
.....
.###.
#...#
#####
#....
.####
f
..##.
.#..#
.#...
####.
.#...
.#...
.#...
g
.....
.....
.####
#...#
#...#
#...#
.####
....#
.###.
h
#....
#....
####.
#...#
#...#
#...#
#...#
i
..#..
.....
.##..
..#..
..#..
..#..
.###.
j
...#.
.....
..##.
...#.
...#.
...#.
...#.
#..#.
.##..
k
#....
#....
#..#.
#.#..
##...
#.#..
#..#.
l
.##..
..#..
..#..
..#..
..#..
..#..
.###.
m
.....
.....
##.#.
#.#.#
#.#.#
#.#.#
#.#.#
n
.....
.....
####.
#...#
#...#
#...#
#...#
o
.....
.....
.###.
#...#
#...#
#...#
.###.
p
.....
.....
####.
#...#
#...#
#...#
####.
#....
#....
q
.....
.....
.####
#...#
#...#
#...#
.####
....#
....#
r
.....
.....
#.##.
##..#
#....
#....
#....
s
.....
.....
.####
#....
.###.
....#
####.
t
.#...
.#...
####.
.#...
.#...
.#..#
..##.
u
.....
.....
#...#
#...#
#...#
#...#
.####
v
.....
.....
#...#
#...#
#...#
.#.#.
..#..
w
.....
.....
#...#
#...#
#.#.#
#.#.#
.#.#.
x
.....
.....
#...#
.#.#.
..#..
.#.#.
#...#
y
.....
.....
#...#
#...#
#...#
#...#
.####
....#
.###.
z
.....
.....
#####
...#.
..#..
.#...
#####
{
...##
..#..
..#..
.#...
..#..
..#..
...##
|
..#..
..#..
..#..
..#..
..#..
..#..
..#..
}
##...
..#..
..#..
...#.
..#..
..#..
##...
~
.....
.#...
#.#.#
...#.
.....
.....
.....
"""

# Latin-1 glyphs drawn whole: symbols and letters that are not a base letter
# with an accent. A header may also be "U+XXXX" for characters that do not
# show in a table (no-break space, soft hyphen).
LATIN1_TABLE = r"""
U+00A0
.....
.....
.....
.....
.....
.....
.....
¡
..#..
.....
..#..
..#..
..#..
..#..
..#..
¢
.....
..#..
.####
#.#..
#.#..
.####
..#..
£
..##.
.#..#
.#...
###..
.#...
.#..#
#####
¤
.....
#...#
.###.
.#.#.
.###.
#...#
.....
¥
#...#
.#.#.
..#..
#####
..#..
#####
..#..
¦
..#..
..#..
..#..
.....
..#..
..#..
..#..
§
.####
#....
.###.
#...#
.###.
....#
####.
¨
.#.#.
.#.#.
.....
.....
.....
.....
.....
©
.###.
#...#
#.###
#.#.#
#.###
#...#
.###.
ª
.##..
...#.
.###.
#..#.
.###.
.....
####.
«
.....
.....
.....
.#..#
#..#.
.#..#
.....
¬
.....
.....
.....
#####
....#
....#
.....
U+00AD
.....
.....
.....
#####
.....
.....
.....
®
.###.
#...#
#.##.
#.#.#
#.##.
#.#.#
.###.
¯
#####
.....
.....
.....
.....
.....
.....
°
..#..
.#.#.
..#..
.....
.....
.....
.....
±
..#..
..#..
#####
..#..
..#..
.....
#####
²
.##..
...#.
..#..
.#...
.###.
.....
.....
³
.##..
...#.
..#..
...#.
.##..
.....
.....
´
...#.
..#..
.....
.....
.....
.....
.....
µ
.....
.....
#...#
#...#
#...#
#..##
###.#
#....
#....
¶
.####
###.#
###.#
.##.#
..#.#
..#.#
..#.#
·
.....
.....
.....
..#..
.....
.....
.....
¸
.....
.....
.....
.....
.....
.....
..#..
...#.
.##..
¹
..#..
.##..
..#..
..#..
.###.
.....
.....
º
.##..
#..#.
#..#.
#..#.
.##..
.....
####.
»
.....
.....
.....
#..#.
.#..#
#..#.
.....
¼
.#...
##...
.#...
###..
.....
..#.#
..#.#
..###
....#
½
.#...
##...
.#...
###..
.....
..##.
....#
...#.
..###
¾
###..
.##..
..#..
###..
.....
..#.#
..#.#
..###
....#
¿
..#..
.....
..#..
.#...
#....
#...#
.###.
Æ
.####
#.#..
#.#..
#####
#.#..
#.#..
#.###
Ð
.###.
.#..#
.#..#
###.#
.#..#
.#..#
.###.
×
.....
#...#
.#.#.
..#..
.#.#.
#...#
.....
Ø
.####
#...#
#..##
#.#.#
##..#
#...#
####.
Þ
#....
####.
#...#
#...#
####.
#....
#....
ß
.##..
#..#.
#..#.
#.##.
#...#
#...#
#.##.
æ
.....
.....
##.#.
..#.#
.####
#.#..
.####
ð
.#.#.
..#..
.#.#.
....#
.####
#...#
.###.
÷
.....
..#..
.....
#####
.....
..#..
.....
ø
.....
.....
.####
#..##
#.#.#
##..#
####.
þ
#....
#....
####.
#...#
#...#
#...#
####.
#....
#....
"""

# Accents over a letter take the top row only, so that a row stays empty
# between the accent and a lower-case letter's x-height. Capitals with an
# accent use the five-row bodies below under it.
ACCENTS_ABOVE = {
    "\u0300": ".#...",   # grave
    "\u0301": "...#.",   # acute
    "\u0302": ".###.",   # circumflex
    "\u0303": "##.##",   # tilde
    "\u0308": ".#.#.",   # diaeresis
    "\u030a": "..#..",   # ring
}
# The cedilla hangs from the letter's bottom into the descender rows.
CEDILLA = ("...#.", ".##..")

SHORT_CAPITALS = r"""
A
.###.
#...#
#####
#...#
#...#
E
#####
#....
####.
#....
#####
I
.###.
..#..
..#..
..#..
.###.
N
#...#
##..#
#.#.#
#..##
#...#
O
.###.
#...#
#...#
#...#
.###.
U
#...#
#...#
#...#
#...#
.###.
Y
#...#
.#.#.
..#..
..#..
..#..
"""


def parse_blocks(text, row_counts):
    """Return [(header, set of (col, row))] from a table of blocks; rows are
    counted from the baseline row 0 upwards, so the last of the first
    row_counts[0] rows is row 0 and further rows are descender rows."""
    lines = [line for line in text.split("\n") if line != ""]
    blocks = []
    i = 0
    while i < len(lines):
        header = lines[i]
        i += 1
        rows = []
        while i < len(lines) and len(lines[i]) == COLS and set(lines[i]) <= set(".#"):
            rows.append(lines[i])
            i += 1
        if len(rows) not in row_counts:
            raise ValueError("glyph %r has %d rows" % (header, len(rows)))
        dots = set()
        for k, row in enumerate(rows):
            r = row_counts[0] - 1 - k
            for c, ch in enumerate(row):
                if ch == "#":
                    dots.add((c, r))
        blocks.append((header, dots))
    return blocks


def glyph_name(code):
    return UV2AGL.get(code, "uni%04X" % code)


def parse_glyph_table(text):
    """Return [(glyph name, unicode or None, set of (col, row))]."""
    glyphs = []
    for header, dots in parse_blocks(text, (ROWS_UP, ROWS_UP + ROWS_DOWN)):
        if header in (".notdef", "space"):
            name, code = header, (0x20 if header == "space" else None)
        elif len(header) == 1:
            code = ord(header)
            name = glyph_name(code)
        elif header.startswith("U+"):
            code = int(header[2:], 16)
            name = glyph_name(code)
        else:
            raise ValueError("bad glyph header %r" % header)
        glyphs.append((name, code, dots))
    return glyphs


def row_dots(pattern, r):
    return {(c, r) for c, ch in enumerate(pattern) if ch == "#"}


def accented_glyphs(drawn):
    """The Latin-1 letters that are a base letter with one accent, built from
    the base's dots and the accent's."""
    base_dots = {code: dots for _, code, dots in drawn if code is not None}
    short = {header: dots for header, dots in parse_blocks(SHORT_CAPITALS, (5,))}
    glyphs = []
    for code in range(0xC0, 0x100):
        parts = unicodedata.decomposition(chr(code)).split()
        if len(parts) != 2:
            continue
        base, mark = chr(int(parts[0], 16)), chr(int(parts[1], 16))
        if mark == "\u0327":
            dots = set(base_dots[ord(base)])
            if any(r < 0 for _, r in dots):
                raise ValueError("no room for a cedilla under %r" % base)
            dots |= row_dots(CEDILLA[0], -1) | row_dots(CEDILLA[1], -2)
        else:
            if base.isupper():
                dots = set(short[base])
            else:
                dots = set(base_dots[ord(base)])
                if base == "i":  # the accent takes the place of the dot
                    dots = {(c, r) for c, r in dots if r < ROWS_UP - 1}
            if any(r >= 5 for _, r in dots):
                raise ValueError("no room for an accent over %r" % base)
            dots |= row_dots(ACCENTS_ABOVE[mark], ROWS_UP - 1)
        glyphs.append((glyph_name(code), code, dots))
    return glyphs


def all_glyphs():
    """Every glyph: .notdef, ASCII, then Latin-1 in code order."""
    ascii_glyphs = parse_glyph_table(GLYPH_TABLE)
    drawn = parse_glyph_table(LATIN1_TABLE)
    latin1 = drawn + accented_glyphs(ascii_glyphs)
    latin1.sort(key=lambda g: g[1])
    codes = [g[1] for g in ascii_glyphs + latin1 if g[1] is not None]
    if len(codes) != len(set(codes)):
        raise ValueError("a character is drawn twice")
    return ascii_glyphs + latin1


# --- shapes on the fine grid ------------------------------------------------
#
# Coordinates are grid units. A shape is a convex region given by bounds on
# x, y, x - y and x + y (None = unbounded); every bound is an integer, so the
# shape's edges lie on grid lines or grid-square diagonals.

def dot_centre(c, r, stroke):
    # Columns centred in a cell of 6 pitches; the bottom of row 0 on the
    # baseline.
    return PITCH * (c + 1), PITCH * r + stroke // 2


def box(x0, x1, y0, y1):
    return (x0, x1, y0, y1, None, None, None, None)


def band(p, q, half):
    """Diagonal band joining dot centres p and q (diagonal neighbours)."""
    (px, py), (qx, qy) = p, q
    if (qx - px) * (qy - py) > 0:   # rising: x - y constant along the band
        d = px - py
        s0, s1 = sorted((px + py, qx + qy))
        return (None, None, None, None, d - half, d + half, s0, s1)
    s = px + py                     # falling: x + y constant
    d0, d1 = sorted((px - py, qx - qy))
    return (None, None, None, None, d0, d1, s - half, s + half)


def glyph_shapes(dots, stroke, band_width):
    half = stroke // 2
    on = set(dots)
    orth = {d: [] for d in on}
    diag = {d: [] for d in on}
    shapes = []
    for (c, r) in sorted(on):
        for dc, dr in ((1, 0), (0, 1)):
            n = (c + dc, r + dr)
            if n in on:
                orth[(c, r)].append(n)
                orth[n].append((c, r))
        for dc in (1, -1):
            n = (c + dc, r + 1)
            # Round only a pure diagonal step; with an inner corner dot the
            # straight strokes already join them.
            if n in on and (c + dc, r) not in on and (c, r + 1) not in on:
                diag[(c, r)].append(n)
                diag[n].append((c, r))
    for d in sorted(on):
        c, r = d
        x, y = dot_centre(c, r, stroke)
        # A dot inside a straight diagonal run needs no square of its own:
        # the bands meet there edge to edge and stay smooth.
        straight = (not orth[d] and len(diag[d]) == 2 and
                    diag[d][0][0] - c == c - diag[d][1][0] and
                    diag[d][0][1] - r == r - diag[d][1][1])
        if not straight:
            shapes.append(box(x - half, x + half, y - half, y + half))
        for n in orth[d]:
            if n > d:
                nx, ny = dot_centre(n[0], n[1], stroke)
                shapes.append(box(min(x, nx) - half, max(x, nx) + half,
                                  min(y, ny) - half, max(y, ny) + half))
        for n in diag[d]:
            if n > d:
                shapes.append(band((x, y), dot_centre(n[0], n[1], stroke),
                                   band_width // 2))
        # A 2 x 2 block of dots is solid, not a ring around a pinhole.
        if (c + 1, r) in on and (c, r + 1) in on and (c + 1, r + 1) in on:
            shapes.append(box(x, x + PITCH, y, y + PITCH))
    return shapes


# --- union as triangles -----------------------------------------------------
#
# Work in doubled grid units so that square centres are integers. Triangle
# (i, j, k) is the quarter of grid square (i, j) on side k: 0 bottom, 1 right,
# 2 top, 3 left. Its corners, counter-clockwise:

def triangle_corners(i, j, k):
    x, y = 2 * i, 2 * j
    centre = (x + 1, y + 1)
    corners = [(x, y), (x + 2, y), (x + 2, y + 2), (x, y + 2)]
    return corners[k], corners[(k + 1) % 4], centre


# Centroids of the four triangles, in sixths of a grid unit, relative to the
# square's lower-left corner.
CENTROIDS6 = ((3, 1), (5, 3), (3, 5), (1, 3))


def inside6(shape, x6, y6):
    x0, x1, y0, y1, d0, d1, s0, s1 = shape
    def within(v, lo, hi):
        return (lo is None or v > 6 * lo) and (hi is None or v < 6 * hi)
    return (within(x6, x0, x1) and within(y6, y0, y1) and
            within(x6 - y6, d0, d1) and within(x6 + y6, s0, s1))


def shape_extent(shape):
    x0, x1, y0, y1, d0, d1, s0, s1 = shape
    if x0 is not None:
        return x0, x1, y0, y1
    # corners of the rotated rectangle
    xs = [(d + s) / 2 for d in (d0, d1) for s in (s0, s1)]
    ys = [(s - d) / 2 for d in (d0, d1) for s in (s0, s1)]
    return (math.floor(min(xs)), math.ceil(max(xs)),
            math.floor(min(ys)), math.ceil(max(ys)))


def filled_triangles(shapes):
    tris = set()
    for shape in shapes:
        x0, x1, y0, y1 = shape_extent(shape)
        for i in range(x0, x1):
            for j in range(y0, y1):
                for k, (cx, cy) in enumerate(CENTROIDS6):
                    if (i, j, k) not in tris and inside6(shape, 6 * i + cx, 6 * j + cy):
                        tris.add((i, j, k))
    return tris


def boundary_contours(tris):
    """Trace the boundary of a union of triangles into closed contours with
    the filled side on the left; collinear points are dropped."""
    edges = set()
    for t in tris:
        a, b, c = triangle_corners(*t)
        for e in ((a, b), (b, c), (c, a)):
            rev = (e[1], e[0])
            if rev in edges:
                edges.remove(rev)
            else:
                edges.add(e)
    outgoing = {}
    for a, b in sorted(edges):
        outgoing.setdefault(a, []).append(b)

    def turn(d_in, d_out):
        cross = d_in[0] * d_out[1] - d_in[1] * d_out[0]
        dot = d_in[0] * d_out[0] + d_in[1] * d_out[1]
        return math.atan2(cross, dot)

    contours = []
    while outgoing:
        start = min(outgoing, key=lambda p: (p[1], p[0]))
        points = [start]
        prev, cur = None, start
        while True:
            choices = outgoing[cur]
            if prev is None or len(choices) == 1:
                nxt = choices[0]
            else:
                # Where two contours touch at a point, take the sharpest left
                # turn so that each stays a simple loop.
                d_in = (cur[0] - prev[0], cur[1] - prev[1])
                nxt = max(choices, key=lambda n: turn(d_in, (n[0] - cur[0], n[1] - cur[1])))
            choices.remove(nxt)
            if not choices:
                del outgoing[cur]
            prev, cur = cur, nxt
            if cur == start:
                break
            points.append(cur)
        contours.append(simplify(points))
    return contours


def simplify(points):
    out = list(points)
    changed = True
    while changed and len(out) > 2:
        changed = False
        for idx in range(len(out)):
            a, b, c = out[idx - 1], out[idx], out[(idx + 1) % len(out)]
            cross = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * (c[0] - b[0])
            if cross == 0:
                del out[idx]
                changed = True
                break
    # Start each contour at its lowest, then leftmost point.
    first = min(range(len(out)), key=lambda n: (out[n][1], out[n][0]))
    return out[first:] + out[:first]


def glyph_outline(dots, style):
    """Contours of one glyph in font units."""
    stroke, sx = style["stroke"], style["sx"]
    tris = filled_triangles(glyph_shapes(dots, stroke, style["band"]))
    contours = []
    for contour in boundary_contours(tris):
        pts = []
        for x2, y2 in contour:
            fx, fy = x2 * sx, y2 * SY
            if fx % 2 or fy % 2:
                raise ValueError("outline point off the font-unit grid")
            pts.append((fx // 2, fy // 2))
        contours.append(pts)
    return contours


# --- font assembly ------------------------------------------------------------

def build_font(style, glyphs):
    sx = style["sx"]
    advance = 6 * PITCH * sx
    stroke = style["stroke"]
    cap_height = (PITCH * (ROWS_UP - 1) + stroke) * SY
    x_height = (PITCH * 4 + stroke) * SY
    bold = style["weight"] >= 700

    width_name, weight_name = style["width_name"], style["weight_name"]
    if bold:
        family = "%s %s" % (FAMILY, width_name)
        subfamily = "Bold"
    else:
        family = "%s %s %s" % (FAMILY, width_name, weight_name)
        subfamily = "Regular"
    full_name = "%s %s %s" % (FAMILY, width_name, weight_name)
    ps_name = "%s-%s%s" % (FAMILY.replace(" ", ""), width_name, weight_name)

    order = [name for name, _, _ in glyphs]
    cmap = {code: name for name, code, _ in glyphs if code is not None}

    charstrings, metrics = {}, {}
    x_min = y_min = 10 ** 6
    x_max = y_max = -10 ** 6
    for name, _, dots in glyphs:
        pen = T2CharStringPen(advance, None)
        contours = glyph_outline(dots, style)
        for contour in contours:
            pen.moveTo(contour[0])
            for p in contour[1:]:
                pen.lineTo(p)
            pen.closePath()
        charstrings[name] = pen.getCharString()
        pts = [p for contour in contours for p in contour]
        lsb = min(p[0] for p in pts) if pts else 0
        metrics[name] = (advance, lsb)
        for x, y in pts:
            x_min, x_max = min(x_min, x), max(x_max, x)
            y_min, y_max = min(y_min, y), max(y_max, y)

    fb = FontBuilder(UPM, isTTF=False)
    fb.updateHead(created=TIMESTAMP, modified=TIMESTAMP, fontRevision=float(VERSION),
                  macStyle=1 if bold else 0)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    copyright_text = "Generated by the Vesk project (tools/make_matrix_fonts.py)."
    licence_text = ("Free to use, modify and redistribute, see "
                    "bedstead.LICENSE.txt beside the font.")
    fb.setupCFF(ps_name, {
        "FullName": full_name,
        "FamilyName": FAMILY,
        "Weight": weight_name,
        "version": VERSION,
        "Notice": copyright_text,
        "isFixedPitch": 1,
        "UnderlinePosition": -PITCH * SY,
        "UnderlineThickness": stroke * SY,
    }, charstrings, {
        "StdHW": stroke * SY,
        "StdVW": stroke * sx,
    })
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT, lineGap=0)
    fb.setupNameTable({
        "copyright": copyright_text,
        "familyName": family,
        "styleName": subfamily,
        "uniqueFontIdentifier": "%s;%s" % (VERSION, ps_name),
        "fullName": full_name,
        "version": "Version " + VERSION,
        "psName": ps_name,
        "description": "Dot-matrix display face drawn on a 5 x 9 grid.",
        "licenseDescription": licence_text,
        "typographicFamily": FAMILY,
        "typographicSubfamily": "%s %s" % (width_name, weight_name),
    })
    fs_selection = (0x20 if bold else 0x40) | 0x80  # BOLD or REGULAR; USE_TYPO_METRICS
    fb.setupOS2(
        version=4,
        usWeightClass=style["weight"],
        usWidthClass=style["width"],
        fsType=0,
        fsSelection=fs_selection,
        achVendID="VESK",
        sTypoAscender=ASCENT,
        sTypoDescender=-DESCENT,
        sTypoLineGap=0,
        usWinAscent=ASCENT,
        usWinDescent=DESCENT,
        sxHeight=x_height,
        sCapHeight=cap_height,
        usDefaultChar=0,
        usBreakChar=0x20,
        usMaxContext=0,
        ulCodePageRange1=1,  # Latin 1
        ulCodePageRange2=0,
        panose=_panose(bold),
    )
    fb.setupPost(isFixedPitch=1, underlinePosition=-PITCH * SY,
                 underlineThickness=stroke * SY)
    font = fb.font
    font["head"].xMin, font["head"].yMin = x_min, y_min
    font["head"].xMax, font["head"].yMax = x_max, y_max
    if not (y_max <= ASCENT and -y_min <= DESCENT):
        raise ValueError("glyphs exceed the line metrics")
    return font


def _panose(bold):
    from fontTools.ttLib.tables.O_S_2f_2 import Panose
    p = Panose()
    p.bFamilyType = 2            # Latin text
    p.bSerifStyle = 11           # normal sans
    p.bWeight = 8 if bold else 6
    p.bProportion = 9            # monospaced
    p.bContrast = 2
    p.bStrokeVariation = 2
    p.bArmStyle = 2
    p.bLetterForm = 2
    p.bMidline = 2
    p.bXHeight = 4
    return p


def main(argv):
    out_dir = argv[0] if argv else DEFAULT_OUT
    os.makedirs(out_dir, exist_ok=True)
    glyphs = all_glyphs()
    for file_name in sorted(STYLES):
        font = build_font(STYLES[file_name], glyphs)
        path = os.path.join(out_dir, file_name)
        font.save(path)
        print("wrote %s (%d bytes)" % (path, os.path.getsize(path)))


if __name__ == "__main__":
    main(sys.argv[1:])
