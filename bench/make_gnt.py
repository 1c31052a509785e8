#!/usr/bin/env python3
"""Writes a GNT file of N samples of random ink for the container
benchmarks: each 40 to 130 pixels a side, a few dark strokes on light paper.

    /usr/bin/python3 bench/make_gnt.py OUT.gnt N [--small]

--small draws samples of 18 to 35 pixels a side instead (a data set of
small characters, where a task's overhead weighs most)."""
import struct
import sys

import numpy as np


def write(path, count, small=False, seed=1):
    rnd = np.random.default_rng(seed)
    low, high = (18, 36) if small else (40, 131)
    with open(path, "wb") as out:
        for _ in range(count):
            width, height = (int(v) for v in rnd.integers(low, high, 2))
            levels = np.full((height, width), 235, dtype=np.uint8)
            for _ in range(int(rnd.integers(3, 8))):
                x0, x1 = sorted(int(v) for v in rnd.integers(0, width, 2))
                y0, y1 = sorted(int(v) for v in rnd.integers(0, height, 2))
                thick = max(2, min(width, height) // 10)
                if rnd.random() < 0.5:
                    levels[y0:y0 + thick, x0:x1 + 1] = 30
                else:
                    levels[y0:y1 + 1, x0:x0 + thick] = 30
            out.write(struct.pack("<I2sHH", 10 + width * height, "永".encode("gb18030"), width, height))
            out.write(levels.tobytes())


if __name__ == "__main__":
    write(sys.argv[1], int(sys.argv[2]), "--small" in sys.argv[3:])
