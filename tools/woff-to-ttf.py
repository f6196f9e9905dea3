#!/usr/bin/python3
"""Writes a WOFF 1.0 font as the TrueType font it wraps (each table inflated, nothing else changed).

The client registers its icon font at every start; a TrueType font is read as it is, where a WOFF
one is inflated first. Usage: woff-to-ttf.py FONT.woff FONT.ttf
"""

import math
import struct
import sys
import zlib


def convert(source, target):
    with open(source, "rb") as f:
        data = f.read()
    signature, flavor, _length, count = struct.unpack(">4sIIH", data[:14])
    if signature != b"wOFF":
        raise SystemExit("%s is not a WOFF 1.0 font" % source)
    tables = []
    for i in range(count):
        tag, offset, stored, original, checksum = struct.unpack(">4sIIII", data[44 + i * 20:64 + i * 20])
        table = data[offset:offset + stored]
        if stored < original:
            table = zlib.decompress(table)
        if len(table) != original:
            raise SystemExit("table %r has %d bytes, not %d" % (tag, len(table), original))
        tables.append((tag, checksum, table))
    selector = int(math.log2(count))
    search = (2 ** selector) * 16
    header = struct.pack(">IHHHH", flavor, count, search, selector, count * 16 - search)
    offset = 12 + 16 * count
    directory, body = b"", b""
    for tag, checksum, table in tables:
        directory += struct.pack(">4sIII", tag, checksum, offset + len(body), len(table))
        body += table + b"\0" * ((4 - len(table) % 4) % 4)
    with open(target, "wb") as f:
        f.write(header + directory + body)


if __name__ == "__main__":
    convert(sys.argv[1], sys.argv[2])
