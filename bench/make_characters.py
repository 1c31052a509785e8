#!/usr/bin/env python3
"""Writes N character-like pictures (24-bit BMP, dark strokes on a light,
slightly noisy background) into a folder, for the batch benchmark; the files
are written by the tests' own picture writer."""
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
import pictures  # noqa: E402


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
                return (30, 35, 40)
            if kind == "v" and lo <= y <= hi and abs(x - at) <= thick // 2:
                return (30, 35, 40)
        shade = 230 + (x * 7 + y * 13 + seed) % 20
        return (shade - 6, shade - 3, shade)

    return pixel


def main():
    folder, count = sys.argv[1], int(sys.argv[2])
    width, height = 160, 240
    os.makedirs(folder, exist_ok=True)
    for i in range(count):
        path = os.path.join(folder, "char%05d.bmp" % i)
        if not os.path.exists(path):
            with open(path, "wb") as f:
                f.write(pictures.bmp_bytes(width, height, character(i, width, height)))


if __name__ == "__main__":
    main()
