#!/usr/bin/python3
"""Writes the client's icon font: the icons its sources name, taken from the whole Material Icons font.

An icon is drawn from its name ("chevron_right"), which the font's ligatures turn into one glyph.
The whole font holds some 2,200 icons; the client names about a hundred. Every size the client
draws icons at opens the font again, and each time the shaper copies the ligature table (61 KB
for the whole font, 2 KB for these). So the font the program carries keeps only the ligatures
whose names appear as string literals in src/ (QML, JavaScript and C++), the glyphs they make and
the letters they are spelt with; every outline is kept as it is. A literal that only happens to be
an icon's name ("class", "title") keeps that icon too, which costs a few hundred bytes.

Name an icon whole and in double quotes (`Icon { name: "send" }`, or a choice of such names), not
built from pieces. Run after an icon is named for the first time (tst_fonts fails until then:
every name in the sources must draw the same glyph as in the whole font, and no icon's name may
stand in single quotes, where this scan does not look). Needs fontTools (Debian's
python3-fonttools). The glyph cache table is written as tools/glyph-cache-table.py writes it.

Usage: icon-font.py   (reads assets/fonts/whole/material-icons.ttf and src/, writes
                       assets/fonts/material-icons.ttf)
"""

import os
import re
import subprocess
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WHOLE = os.path.join(ROOT, "assets", "fonts", "whole", "material-icons.ttf")
OUT = os.path.join(ROOT, "assets", "fonts", "material-icons.ttf")
LITERAL = re.compile(r'"([a-z0-9_]{2,})"')


def named_in_sources():
    names = set()
    for folder, _dirs, files in os.walk(os.path.join(ROOT, "src")):
        for name in files:
            if name.endswith((".qml", ".js", ".mjs", ".cpp", ".h")):
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    names.update(LITERAL.findall(f.read()))
    return names


def keep_ligatures(font, wanted):
    """Drops every ligature whose name is not wanted; returns the glyphs of those kept."""
    letters = {glyph: chr(code) for code, glyph in font.getBestCmap().items()}
    kept_glyphs = set()
    for lookup in font["GSUB"].table.LookupList.Lookup:
        for table in lookup.SubTable:
            if not hasattr(table, "ligatures"):
                continue
            for first in list(table.ligatures):
                kept = []
                for ligature in table.ligatures[first]:
                    parts = [first] + ligature.Component
                    if all(part in letters for part in parts) and "".join(letters[p] for p in parts) in wanted:
                        kept.append(ligature)
                        kept_glyphs.add(ligature.LigGlyph)
                if kept:
                    table.ligatures[first] = kept
                else:
                    del table.ligatures[first]
    return kept_glyphs


def main():
    font = TTFont(WHOLE, recalcTimestamp=False)
    glyphs = keep_ligatures(font, named_in_sources())
    options = subset.Options()
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.hinting = True
    options.glyph_names = False
    # Qt's glyph cache table is written again below, for the font as it now is.
    options.drop_tables += ["qtdf"]
    subsetter = subset.Subsetter(options)
    # The letters and digits icon names are spelt with, and the glyphs of the names kept.
    subsetter.populate(unicodes=[code for code in font.getBestCmap() if code < 0x80], glyphs=sorted(glyphs))
    subsetter.subset(font)
    # The licence asks that a changed file say so.
    font["name"].setName("Material Icons, cut down to the icons Zefamo shows (tools/icon-font.py)", 10, 3, 1, 0x409)
    font.save(OUT + ".tmp")
    os.replace(OUT + ".tmp", OUT)
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "glyph-cache-table.py"), OUT], check=True)
    print("%s: %d icons, %d bytes" % (os.path.relpath(OUT, ROOT), len(glyphs), os.path.getsize(OUT)))


if __name__ == "__main__":
    main()
