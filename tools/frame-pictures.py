#!/usr/bin/python3
"""Makes the wide frame's two pictures in assets/images (run again after changing a colour here).

- frame_shadow.png: the soft shadow under the white card, as a nine-patch. It is six rounded
  rectangles of the deep primary colour (#5132B8), each larger and fainter than the one before,
  laid over each other: drawn once here rather than six window-sized layers on every frame.
  The card's top left is at (20, 7) in the picture; its stretchable middle starts 80 pixels in and is
  two pixels across.
- frame_corner.png (and @2x): the backdrop colour (#ECEAF3) outside a quarter circle of radius
  18, the top-left corner that rounds the card over what it holds; mirrored for the other three.

Pure Python (zlib), each pixel's coverage sampled 8 × 8 times.
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "images")

DEEP = (0x51, 0x32, 0xB8)
BACKDROP = (0xEC, 0xEA, 0xF3)
SAMPLES = 8


def png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples, not premultiplied."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def inside_rounded(x, y, left, top, width, height, radius):
    if x < left or y < top or x > left + width or y > top + height:
        return False
    cx = min(max(x, left + radius), left + width - radius)
    cy = min(max(y, top + radius), top + height - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def shadow():
    # The card drawn just large enough that the 80-pixel borders meet a middle of two pixels, where
    # every layer runs straight (each layer's corners end 38 pixels in): a smaller picture to read
    # and to hold, drawn the same.
    card_w, card_h = 122, 132
    ox, oy = 20, 7  # where the card's top left lies in the picture
    width, height = card_w + 40, card_h + 30
    layers = [(-4 * i, 8 - 3 * i, card_w + 8 * i, card_h + 6 * i, 18 + 4 * i, 0.035 - 0.005 * i) for i in range(6)]
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            total = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES - ox
                    y = py + (sy + 0.5) / SAMPLES - oy
                    clear = 1.0
                    for (lx, ly, lw, lh, lr, la) in layers:
                        if inside_rounded(x, y, lx, ly, lw, lh, lr):
                            clear *= 1.0 - la
                    total += 1.0 - clear
            alpha = total / (SAMPLES * SAMPLES)
            row.append(DEEP + (round(alpha * 255),))
        rows.append(row)
    png(os.path.join(OUT, "frame_shadow.png"), width, height, rows)


def corner(scale, name):
    side = 18 * scale
    rows = []
    for py in range(side):
        row = []
        for px in range(side):
            covered = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = px + (sx + 0.5) / SAMPLES
                    y = py + (sy + 0.5) / SAMPLES
                    if (x - side) ** 2 + (y - side) ** 2 > side ** 2:
                        covered += 1
            row.append(BACKDROP + (round(255 * covered / (SAMPLES * SAMPLES)),))
        rows.append(row)
    png(os.path.join(OUT, name), side, side, rows)


if __name__ == "__main__":
    shadow()
    corner(1, "frame_corner.png")
    corner(2, "frame_corner@2x.png")
