#!/usr/bin/env python3
"""Writes N character-like pictures (24-bit BMP, dark strokes on a light,
slightly noisy background) into a folder, for the batch benchmark."""
import os
import random
import struct
import sys


def bmp_bytes(width, height, pixel):
    row_size = (width * 3 + 3) // 4 * 4
    pad = b"\0" * (row_size - width * 3)
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(width):
            row += bytes(pixel(x, y))
        rows.append(bytes(row) + pad)
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def character(seed, width, height):
    rnd = random.Random(seed)
    strokes = []
    for _ in range(rnd.randint(3, 7)):
        if rnd.random() < 0.5:
            y = rnd.randint(20, height - 20)
            strokes.append(("h", y, rnd.randint(10, width // 2), rnd.randint(width // 2, width - 10), rnd.randint(6, 14)))
        else:
            x = rnd.randint(15, width - 15)
            strokes.append(("v", x, rnd.randint(10, height // 2), rnd.randint(height // 2, height - 10), rnd.randint(6, 14)))

    def pixel(x, y):
        for kind, at, lo, hi, thick in strokes:
            if kind == "h" and lo <= x <= hi and abs(y - at) <= thick // 2:
                return (40, 35, 30)
            if kind == "v" and lo <= y <= hi and abs(x - at) <= thick // 2:
                return (40, 35, 30)
        shade = 230 + (x * 7 + y * 13 + seed) % 20
        return (shade, shade - 3, shade - 6)

    return pixel


def main():
    folder, count = sys.argv[1], int(sys.argv[2])
    width, height = 160, 240
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        path = os.path.join(folder, "char%05d.bmp" % i)
        if not os.path.exists(path):
            with open(path, "wb") as f:
                f.write(bmp_bytes(width, height, character(i, width, height)))


if __name__ == "__main__":
    main()
