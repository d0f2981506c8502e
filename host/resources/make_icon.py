#!/usr/bin/env python3
"""Draws the application icon and writes kestrova.ico (16, 24, 32, 48 and 256 pixels).

Python's standard library only: the small sizes are stored as 32-bit DIBs, which every shell
draws, and the 256-pixel image as PNG, which is what Windows expects at that size.
Run it again after changing the drawing; the .ico is committed so that builds need no Python step.
"""

import math
import struct
import sys
import zlib
from pathlib import Path

SIZES = (16, 24, 32, 48, 256)
SUPERSAMPLE = 4

BACKGROUND = (28, 36, 48)
RIM = (70, 160, 90)
LETTER = (236, 240, 232)


def rounded_square(x, y, radius):
    """Signed distance to a rounded square spanning [0, 1] on both axes (negative inside)."""
    qx = abs(x - 0.5) - (0.5 - radius)
    qy = abs(y - 0.5) - (0.5 - radius)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def segment(x, y, ax, ay, bx, by):
    """Distance from (x, y) to the segment a-b."""
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - (ax + t * dx), y - (ay + t * dy))


def letter_k(x, y):
    stroke = 0.075
    stem = segment(x, y, 0.33, 0.24, 0.33, 0.76)
    upper = segment(x, y, 0.37, 0.53, 0.68, 0.24)
    lower = segment(x, y, 0.45, 0.46, 0.70, 0.76)
    return min(stem, upper, lower) - stroke


def sample(x, y):
    """Colour and alpha of one sub-pixel at (x, y) in unit coordinates."""
    body = rounded_square(x, y, 0.2)
    if body > 0:
        return (0, 0, 0, 0)
    if letter_k(x, y) <= 0:
        return (*LETTER, 255)
    if body > -0.06:
        return (*RIM, 255)
    return (*BACKGROUND, 255)


def render(size):
    """Rows of (r, g, b, a), top row first, with straight (not premultiplied) alpha."""
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    r, g, b, a = sample((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] / (n * n)
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(c / acc[3]) for c in acc[:3]) + (round(alpha),))
        rows.append(row)
    return rows


def png_bytes(rows):
    size = len(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def dib_bytes(rows):
    size = len(rows)
    # the height counts the colour bitmap and the AND mask together
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x, px in enumerate(row):
            if px[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + pixels + bytes(mask)


def ico_bytes():
    images = []
    for size in SIZES:
        rows = render(size)
        images.append((size, png_bytes(rows) if size >= 256 else dib_bytes(rows)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    directory, blobs = b"", b""
    for size, blob in images:
        dim = 0 if size >= 256 else size
        directory += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(blob), offset)
        blobs += blob
        offset += len(blob)
    return out + directory + blobs


def main():
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("kestrova.ico")
    target.write_bytes(ico_bytes())


if __name__ == "__main__":
    main()
