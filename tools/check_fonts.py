#!/usr/bin/python3
"""Check the embedded font files in resources/.

Asserts the file signatures, weight and width classes, that every printable
Latin-1 character (U+0020-U+007E, U+00A0-U+00FF) has a glyph of its own with
ink (the spaces excepted) and none draws as the missing-glyph box, that the
matrix faces have simple, overlap-free
contours wound one way, and that the generators reproduce the committed
bytes. Prints "N passed, M failed" and exits non-zero on any failure.
"""

import os
import subprocess
import sys
import tempfile

try:
    from fontTools.ttLib import TTFont
    from fontTools.pens.recordingPen import RecordingPen
except ImportError:
    # fontTools is a Debian package; another interpreter first on PATH may
    # not see it.
    if os.path.exists("/usr/bin/python3") and os.path.realpath(sys.executable) != os.path.realpath("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    raise

HERE = os.path.dirname(os.path.abspath(__file__))
RESOURCES = os.path.normpath(os.path.join(HERE, "..", "resources"))

TEXT_FONT = "Gontserrat-Regular.ttf"
TEXT_SOURCE = "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf"
MATRIX_FONTS = ["bedstead-semicondensed.otf", "bedstead-boldsemicondensed.otf",
                "bedstead-boldextended.otf"]

# file name: (sfnt signature, outline table, usWeightClass, usWidthClass)
EXPECTED = {
    TEXT_FONT: (b"\x00\x01\x00\x00", "glyf", 400, 5),
    "bedstead-semicondensed.otf": (b"OTTO", "CFF ", 500, 4),
    "bedstead-boldsemicondensed.otf": (b"OTTO", "CFF ", 700, 4),
    "bedstead-boldextended.otf": (b"OTTO", "CFF ", 700, 7),
}

LATIN1 = list(range(0x20, 0x7F)) + list(range(0xA0, 0x100))
BLANK = (0x20, 0xA0)  # space and no-break space

results = {"passed": 0, "failed": 0}


def check(label, ok, detail=""):
    if ok:
        results["passed"] += 1
        print("ok    %s" % label)
    else:
        results["failed"] += 1
        print("FAIL  %s%s" % (label, (": " + detail) if detail else ""))


def check_file(name):
    path = os.path.join(RESOURCES, name)
    if not os.path.isfile(path):
        check("%s exists" % name, False)
        return
    signature, outlines, weight, width = EXPECTED[name]
    with open(path, "rb") as f:
        head = f.read(4)
    check("%s signature" % name, head == signature, repr(head))
    try:
        font = TTFont(path)
        tags = set(font.keys())
    except Exception as e:  # noqa: BLE001 - report any parse failure
        check("%s parses" % name, False, str(e))
        return
    check("%s has %r outlines" % (name, outlines), outlines in tags, str(sorted(tags)))
    os2 = font["OS/2"]
    check("%s weight %d width %d" % (name, weight, width),
          (os2.usWeightClass, os2.usWidthClass) == (weight, width),
          "got %d/%d" % (os2.usWeightClass, os2.usWidthClass))

    cmap = font.getBestCmap() or {}
    glyphs = font.getGlyphSet()
    notdef = outline(glyphs[".notdef"]) if ".notdef" in glyphs else None
    missing, blank, boxes = [], [], []
    for code in LATIN1:
        glyph = cmap.get(code)
        if glyph is None or glyph not in glyphs:
            missing.append(chr(code))
            continue
        drawn = outline(glyphs[glyph])
        if code not in BLANK and not drawn:
            blank.append(chr(code))
        if glyph == ".notdef" or (notdef and drawn == notdef):
            boxes.append(chr(code))
    check("%s maps printable Latin-1" % name, not missing and not blank and not boxes,
          "missing %r, empty %r, drawn as the missing-glyph box %r"
          % ("".join(missing), "".join(blank), "".join(boxes)))

    if outlines == "CFF ":
        bad = [g for g in font.getGlyphOrder() if contour_fault(glyphs[g])]
        check("%s contours simple, non-overlapping, counter-clockwise" % name,
              not bad, "glyphs %s" % ", ".join(bad))


def outline(glyph):
    pen = RecordingPen()
    glyph.draw(pen)
    return pen.value


def polygons(glyph):
    """Closed straight-line contours of a glyph, or None if it has curves."""
    pen = RecordingPen()
    glyph.draw(pen)
    contours, current = [], []
    for op, args in pen.value:
        if op == "moveTo":
            current = [args[0]]
        elif op == "lineTo":
            current.append(args[0])
        elif op in ("closePath", "endPath"):
            if len(current) > 1 and current[-1] == current[0]:
                current.pop()
            contours.append(current)
            current = []
        else:
            return None
    return contours


def contour_fault(glyph):
    contours = polygons(glyph)
    if contours is None:
        return "curves"
    edges = []
    for pts in contours:
        for i, a in enumerate(pts):
            edges.append((a, pts[(i + 1) % len(pts)]))
    # No two edges may cross.
    for i in range(len(edges)):
        for j in range(i + 1, len(edges)):
            if segments_cross(edges[i], edges[j]):
                return "crossing edges"
    # Along scan lines between vertex heights the winding number must stay 0
    # outside and +1 inside (counter-clockwise outer contours).
    ys = sorted({p[1] for pts in contours for p in pts})
    for y0, y1 in zip(ys, ys[1:]):
        for frac in (0.25, 0.5, 0.75):
            y = y0 + (y1 - y0) * frac
            crossings = []
            for (ax, ay), (bx, by) in edges:
                if (ay <= y < by) or (by <= y < ay):
                    x = ax + (y - ay) * (bx - ax) / (by - ay)
                    crossings.append((x, 1 if by < ay else -1))
            winding = 0
            for _, step in sorted(crossings):
                winding += step
                if winding not in (0, 1):
                    return "winding %d" % winding
            if winding != 0:
                return "open contour"
    return None


def segments_cross(e, f):
    """True if the segments cross at a point inside both (touching at an end
    point does not count)."""
    (a, b), (c, d) = e, f

    def orient(p, q, r):
        v = (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])
        return (v > 0) - (v < 0)

    o1, o2, o3, o4 = orient(a, b, c), orient(a, b, d), orient(c, d, a), orient(c, d, b)
    if o1 * o2 < 0 and o3 * o4 < 0:
        return True
    # Collinear overlap of positive length is an overlap, too.
    if o1 == o2 == o3 == o4 == 0:
        axis = 0 if a[0] != b[0] else 1
        lo1, hi1 = sorted((a[axis], b[axis]))
        lo2, hi2 = sorted((c[axis], d[axis]))
        return min(hi1, hi2) > max(lo1, lo2)
    return False


def check_reproducible():
    with tempfile.TemporaryDirectory() as tmp:
        run = subprocess.run([sys.executable, os.path.join(HERE, "make_matrix_fonts.py"), tmp],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        check("make_matrix_fonts.py runs", run.returncode == 0, run.stdout.strip())
        for name in MATRIX_FONTS:
            check("%s matches generator output" % name, same_bytes(os.path.join(tmp, name),
                                                                  os.path.join(RESOURCES, name)))
        if not os.path.exists(TEXT_SOURCE):
            print("skip  %s regeneration (fonts-open-sans not installed)" % TEXT_FONT)
            return
        out = os.path.join(tmp, TEXT_FONT)
        run = subprocess.run([sys.executable, os.path.join(HERE, "subset_text_font.py"), out],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        check("subset_text_font.py runs", run.returncode == 0, run.stdout.strip())
        check("%s matches subsetter output" % TEXT_FONT,
              same_bytes(out, os.path.join(RESOURCES, TEXT_FONT)))


def same_bytes(p, q):
    if not (os.path.isfile(p) and os.path.isfile(q)):
        return False
    with open(p, "rb") as f, open(q, "rb") as g:
        return f.read() == g.read()


def main():
    for name in [TEXT_FONT] + MATRIX_FONTS:
        check_file(name)
    check_reproducible()
    print("%d passed, %d failed" % (results["passed"], results["failed"]))
    return 1 if results["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
