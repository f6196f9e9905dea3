#!/usr/bin/python3
"""Gives a TrueType font the table that sets how Qt Quick lays out its glyph cache ('qtdf').

Qt Quick draws text from distance fields of the glyphs, packed into textures that grow as new
glyphs are shown. Without this table a font's textures are laid out in rows as wide as the largest
texture the graphics driver allows (16384 pixels with Mesa's llvmpipe): the first row runs on with
every glyph no taller than the first, the rows below hold a few glyphs each, and the texture is as
wide as the longest row, mostly empty (after a walk through every screen the largest was 3483 x 297
pixels, kept twice on OpenGL; laid out 1024 wide, the same glyphs took 1022 x 298). The table is
the one Qt's distance field generator writes, with no glyphs made ahead of time: only the texture
size (1024, so rows wrap and the texture stays dense), the base size the client draws at, and the
number of textures a font may fill. Qt reads it as the font's glyph cache is made.

Every font in assets/fonts carries it (tools/icon-font.py writes it into the icon font); run again
after a font is replaced or BASE_SIZE changes (tst_fonts checks both).

Usage: glyph-cache-table.py FONT.ttf [FONT.ttf ...]   (each file is rewritten in place)
"""

import os
import struct
import sys

BASE_SIZE = 32      # the distance fields' base size (QT_DISTANCEFIELD_DEFAULT_BASEFONTSIZE, src/app/Startup.cpp)
SCALE = 16          # Qt's QT_DISTANCEFIELD_DEFAULT_SCALE: paths are taken at BASE_SIZE * SCALE
RADIUS = 80         # Qt's QT_DISTANCEFIELD_DEFAULT_RADIUS, in path units (RADIUS / SCALE pixels)
PADDING = 2         # Qt's padding around each glyph in the cache
TEXTURE = 1024      # the side a texture is laid out for
TEXTURES = 4        # textures a font may fill (some two thousand glyphs of text or icons)


def qtdf_table():
    # A glyph allocated across the line between two textures makes the upper one grow by about a
    # row: the side given is one row (of glyphs an em tall) less, as Qt's generator does.
    row = BASE_SIZE + 2 * (RADIUS // SCALE) + 2 * PADDING
    side = TEXTURE - row
    header = struct.pack(">BBHIBBI", 5, 12, BASE_SIZE * SCALE, side, 0, PADDING, 0)
    # The area allocator: one free node spanning every texture.
    allocator = struct.pack(">BBII", 5, 12, side, side * TEXTURES) + struct.pack(">iIB", 0, 0, 0)
    # Each texture starts as one empty pixel, grown as glyphs arrive.
    textures = b"".join(struct.pack(">IIIIB", 0, 0, 1, 1, PADDING) for _ in range(TEXTURES))
    pixels = b"\0" * TEXTURES
    return header + allocator + textures + pixels


def checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def rewrite(path):
    with open(path, "rb") as f:
        font = f.read()
    version, count = struct.unpack(">IH", font[:6])
    if version not in (0x00010000, 0x74727565):
        raise SystemExit("%s is not a TrueType font" % path)
    tables = {}
    for i in range(count):
        tag, _sum, offset, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
        tables[tag] = font[offset:offset + length]
    if b"head" not in tables:
        raise SystemExit("%s has no head table" % path)
    tables[b"qtdf"] = qtdf_table()
    head = bytearray(tables[b"head"])
    head[8:12] = b"\0\0\0\0"
    tables[b"head"] = bytes(head)

    tags = sorted(tables)
    selector = max(i for i in range(16) if 2 ** i <= len(tags))
    search = (2 ** selector) * 16
    out = bytearray(struct.pack(">IHHHH", version, len(tags), search, selector, len(tags) * 16 - search))
    offset = 12 + 16 * len(tags)
    body = bytearray()
    head_at = 0
    for tag in tags:
        data = tables[tag]
        if tag == b"head":
            head_at = offset + len(body)
        out += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    out += body
    adjustment = (0xB1B0AFBA - checksum(bytes(out))) & 0xFFFFFFFF
    out[head_at + 8:head_at + 12] = struct.pack(">I", adjustment)
    # Written beside the font and put in its place, so that an interrupted run leaves it whole.
    with open(path + ".tmp", "wb") as f:
        f.write(out)
    os.replace(path + ".tmp", path)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    for name in sys.argv[1:]:
        rewrite(name)
