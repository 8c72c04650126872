#!/usr/bin/python3
"""Cut the editor's running-text face down to Latin-1.

Source: Open Sans Regular from Debian's fonts-open-sans (Apache-2.0).
Output: resources/Gontserrat-Regular.ttf (TrueType outlines, hinting and
kerning kept). The output is deterministic for a given source font and
fontTools version.

Usage: subset_text_font.py [output.ttf] [--source path/to/OpenSans-Regular.ttf]
"""

import argparse
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

DEFAULT_SOURCE = "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf"
HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUTPUT = os.path.join(HERE, "..", "resources", "Gontserrat-Regular.ttf")

LATIN1 = list(range(0x20, 0x7F)) + list(range(0xA0, 0x100))

MODIFICATION_NOTE = ("Subset to Latin-1 (U+0020-U+007E, U+00A0-U+00FF) from "
                     "Open Sans Regular for the Vesk plug-in.")


def build(source, output):
    options = subset.Options()
    options.name_IDs = ["*"]          # keep copyright, licence and URL records
    options.name_languages = ["*"]
    options.notdef_outline = True     # a visible box for missing characters
    options.recalc_timestamp = False
    options.legacy_kern = True        # FreeType's kerning reads only 'kern'
    options.drop_tables += ["DSIG"]   # a signature is void once glyphs change

    font = TTFont(source, recalcTimestamp=False)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=LATIN1)
    subsetter.subset(font)

    # The licence asks modified files to say so.
    name = font["name"]
    for record in list(name.names):
        if record.nameID == 10:
            name.removeNames(nameID=10)
            break
    name.setName(MODIFICATION_NOTE, 10, 3, 1, 0x409)
    name.setName(MODIFICATION_NOTE, 10, 1, 0, 0)

    subset.save_font(font, output, options)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", nargs="?", default=DEFAULT_OUTPUT)
    parser.add_argument("--source", default=DEFAULT_SOURCE)
    args = parser.parse_args(argv)
    if not os.path.exists(args.source):
        sys.exit("source font not found: %s (apt-get install fonts-open-sans)" % args.source)
    build(args.source, args.output)
    print("wrote %s (%d bytes)" % (args.output, os.path.getsize(args.output)))


if __name__ == "__main__":
    main(sys.argv[1:])
