"""The road of the batch as a careful OpenCV-Python user writes it, for the
benchmarks to time charcell against: the same steps (bilinear resize to the
46 x 90 cell, grey levels, Otsu's threshold, black counts of every column
and row, the centre column's and row's counts, the area, the outer
contour's chain code as eight direction counts and the directions
themselves), each a vectorised NumPy or OpenCV call, the directions of the
contour turned into codes with one table lookup instead of a Python loop,
and a text line a character, on a pool of processes with chunks of work.

Needs Debian's python3-opencv (the benchmarks say so and stop without it).
"""
import struct

import numpy as np

try:
    import cv2
except ImportError:  # the benchmarks report it
    cv2 = None

CELL = (46, 90)  # OpenCV's (width, height)
# Freeman directions as charcell numbers them, 0 east and counter-clockwise,
# indexed by [dy + 1, dx + 1] with y growing downward.
DIRECTIONS = np.array([[3, 2, 1], [4, 8, 0], [5, 6, 7]], dtype=np.int64)


def measure_cell(picture):
    """The record line of one picture (grey or BGR), as text."""
    cell = cv2.resize(picture, CELL, interpolation=cv2.INTER_LINEAR)
    grey = cell if cell.ndim == 2 else cv2.cvtColor(cell, cv2.COLOR_BGR2GRAY)
    threshold, binary = cv2.threshold(grey, 0, 255, cv2.THRESH_BINARY + cv2.THRESH_OTSU)
    black = (binary == 0).astype(np.uint8)
    columns = black.sum(axis=0, dtype=np.int32)
    rows = black.sum(axis=1, dtype=np.int32)
    contours, _ = cv2.findContours(black, cv2.RETR_EXTERNAL, cv2.CHAIN_APPROX_NONE)
    if contours:
        points = max(contours, key=len)[:, 0, :]
        steps = np.diff(points, axis=0)
        codes = DIRECTIONS[steps[:, 1] + 1, steps[:, 0] + 1]
    else:
        codes = np.zeros(0, dtype=np.int64)
    counts = np.bincount(codes, minlength=9)[:8]
    numbers = np.concatenate([columns, rows, [columns[23], rows[45], columns.sum(), int(threshold)], counts])
    return ",".join(map(str, numbers.tolist())) + "," + "".join(map(str, codes.tolist())) + "\n"


def measure_files(paths):
    """The lines of a chunk of picture files, in order."""
    return [measure_cell(cv2.imread(path, cv2.IMREAD_COLOR)) for path in paths]


def gnt_offsets(path):
    """Where each sample of a GNT file starts, and its width and height: the
    headers walked once, each size field checked against its picture."""
    data = np.memmap(path, dtype=np.uint8, mode="r")
    samples, at = [], 0
    while at + 10 <= len(data):
        size, width, height = struct.unpack_from("<I2xHH", data, at)
        if size != 10 + width * height or at + size > len(data):
            raise ValueError("%s: broken sample at byte %d" % (path, at))
        samples.append((at + 10, width, height))
        at += size
    return samples


def measure_gnt_range(job):
    """The lines of a range of a GNT file's samples, mapped, not read whole."""
    path, samples = job
    data = np.memmap(path, dtype=np.uint8, mode="r")
    return [measure_cell(np.asarray(data[at:at + width * height]).reshape(height, width))
            for at, width, height in samples]


def run_pool(pool, function, jobs, out):
    """Runs the chunks on the pool and writes their lines in order."""
    for lines in pool.imap(function, jobs):
        out.writelines(lines)


def chunks(items, size):
    return [items[i:i + size] for i in range(0, len(items), size)]
