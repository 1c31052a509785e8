#!/usr/bin/env python3
"""Times charcell's gradient feature over one GNT file of 20,000 samples, 40
to 130 pixels a side (bench/make_gnt.py), against a careful NumPy and
OpenCV-Python implementation of the same steps on as many processes as
cores, and against charcell's own design road over the same file, the three
alternating in one run:

- charcell.features(kind="gradient"): the textbook Otsu split, the ink, the
  moment normalisation into 64 x 64, Sobel, the eight directions and the
  Gaussian sampling on the 8 x 8 grid (besides the design's road, which
  every kind runs);
- charcell.features(kind="design"): the design's road alone;
- the peer: the file mapped, its headers walked once, ranges of 500 samples
  to a pool; each sample's Otsu split from one histogram, its moments, the
  resampling as two matrix products, cv2.Sobel and the split onto the
  directions as whole-array operations, the sampling as two more products.

The peer's rows are checked against charcell's (they must agree to float
precision) before anything is timed.

Run from the project folder after building, with Debian's Python (NumPy and
python3-opencv):
    /usr/bin/python3 bench/gradient_vs_opencv.py [build-folder]
"""
import multiprocessing
import os
import statistics
import sys
import tempfile
import time

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_gnt  # noqa: E402
import opencv_peer  # noqa: E402

try:
    import cv2
except ImportError:  # main reports it
    cv2 = None

COUNT = 20000
ROUNDS = 3
SIZE = 64
GRID = 8
SQRT2 = np.sqrt(2.0)


def otsu_split(levels):
    """The textbook Otsu split (levels below it are ink), the largest on a
    tie; 0 for fewer than two levels."""
    counts = np.bincount(levels.ravel(), minlength=256).astype(np.float64)
    below = np.cumsum(counts)[:-1]  # pixels below t = 1 .. 255
    sum_below = np.cumsum(counts * np.arange(256))[:-1]
    total, sum_all = below[-1] + counts[255], sum_below[-1] + 255 * counts[255]
    above = total - below
    with np.errstate(divide="ignore", invalid="ignore"):
        difference = sum_below / below - (sum_all - sum_below) / above
        between = np.where((below > 0) & (above > 0), below * above * difference * difference, 0.0)
    if between.max() <= 0:
        return 0
    return int(255 - np.argmax(between[::-1]))  # the last t of the largest


def taps(positions, length, sigma):
    """The (len(positions), length) matrix of bilinear samples at the
    positions (pixel i's centre at i), the axis first smoothed by a cut,
    normalised Gaussian of deviation sigma when sigma > 0."""
    radius = int(np.ceil(3 * sigma)) if sigma > 0 else 0
    offsets = np.arange(-radius, radius + 1)
    kernel = np.exp(-0.5 * offsets * offsets / (sigma * sigma)) if radius else np.ones(1)
    kernel /= kernel.sum()
    left = np.floor(positions)
    fraction = (positions - left)[:, None]
    distance = np.arange(length)[None, :] - left[:, None].astype(np.int64)

    def smoothed(d):
        inside = np.abs(d) <= radius
        return np.where(inside, kernel[np.clip(d + radius, 0, 2 * radius)], 0.0)
    return (1 - fraction) * smoothed(distance) + fraction * smoothed(distance - 1)


def moment_normalised(ink):
    """The ink moved and scaled into a SIZE x SIZE square by its moments,
    aspect-ratio adaptive, each axis smoothed before shrinking below 0.7."""
    height, width = ink.shape
    mass = ink.sum()
    if mass <= 0:
        return np.zeros((SIZE, SIZE))
    xs, ys = np.arange(width) + 0.5, np.arange(height) + 0.5
    across, down = ink.sum(axis=0), ink.sum(axis=1)
    cx, cy = across @ xs / mass, down @ ys / mass
    extent_x = max(4 * np.sqrt(across @ (xs - cx) ** 2 / mass), 1.0)
    extent_y = max(4 * np.sqrt(down @ (ys - cy) ** 2 / mass), 1.0)
    long_side, short_side = max(extent_x, extent_y), min(extent_x, extent_y)
    kept = max(SIZE * np.sqrt(np.sin(np.pi / 2 * short_side / long_side)), 1.0)
    side_x, side_y = (SIZE, kept) if extent_x >= extent_y else (kept, SIZE)
    out = np.arange(SIZE) + 0.5 - SIZE / 2

    def axis(centre, scale, length):
        return taps(centre + out / scale - 0.5, length, 0.5 / scale if scale < 0.7 else 0.0)
    return axis(cy, side_y / extent_y, height) @ ink @ axis(cx, side_x / extent_x, width).T


def sampling_weights():
    """The Gaussian weights of the 8 grid samples along a SIZE-pixel axis."""
    t = SIZE / GRID
    sigma = SQRT2 * t / np.pi
    d = (np.arange(SIZE) + 0.5)[None, :] - (np.arange(GRID) + 0.5)[:, None] * t
    weights = np.exp(-d * d / (2 * sigma * sigma)) / (np.sqrt(2 * np.pi) * sigma)
    return np.where(np.abs(d) <= 3 * sigma, weights, 0.0)


WEIGHTS = sampling_weights()


def gradient_feature(plane):
    """The 512 values of the eight-direction gradient feature of a plane."""
    plane = plane.astype(np.float64)
    dx = cv2.Sobel(plane, cv2.CV_64F, 1, 0, ksize=3, borderType=cv2.BORDER_CONSTANT)
    up = -cv2.Sobel(plane, cv2.CV_64F, 0, 1, ksize=3, borderType=cv2.BORDER_CONSTANT)
    ax, ay = np.abs(dx), np.abs(up)
    pu, pd, pr, pl = np.maximum(up, 0), np.maximum(-up, 0), np.maximum(dx, 0), np.maximum(-dx, 0)
    directions = np.stack([np.maximum(pu - ax, 0), SQRT2 * np.minimum(pu, pr), np.maximum(pr - ay, 0),
                           SQRT2 * np.minimum(pd, pr), np.maximum(pd - ax, 0), SQRT2 * np.minimum(pd, pl),
                           np.maximum(pl - ay, 0), SQRT2 * np.minimum(pu, pl)])
    return np.sqrt(WEIGHTS @ directions @ WEIGHTS.T).ravel()


# The grey level the engine gives a grey sample: that of the 24-bit pixel it
# stands for, (0.299 b + 0.587 g) + 0.114 r truncated, one less than the
# sample's own for some levels.
GREY = np.array([int((0.299 * v + 0.587 * v) + 0.114 * v) for v in range(256)], dtype=np.uint8)


def feature_of(levels):
    levels = GREY[levels]
    split = otsu_split(levels)
    ink = np.where(levels < split, (split - levels.astype(np.float64)) / 255, 0.0)
    return gradient_feature(moment_normalised(ink))


def measure_gnt_range(job):
    """The rows of a range of a GNT file's samples, mapped, not read whole."""
    path, samples = job
    data = np.memmap(path, dtype=np.uint8, mode="r")
    return np.stack([feature_of(np.asarray(data[at:at + width * height]).reshape(height, width))
                     for at, width, height in samples]).astype(np.float32)


def peer(pool, gnt):
    samples = opencv_peer.gnt_offsets(gnt)
    return np.concatenate(pool.map(measure_gnt_range, [(gnt, part) for part in opencv_peer.chunks(samples, 500)]))


def timed(run):
    start = time.perf_counter()
    result = run()
    return time.perf_counter() - start, result


def main():
    if cv2 is None:
        sys.exit("gradient_vs_opencv: needs OpenCV-Python (apt-get install python3-opencv)")
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    sys.path.insert(0, os.path.join(build, "python"))
    import charcell
    jobs = os.cpu_count()
    with tempfile.TemporaryDirectory(prefix="charcell-gradient-bench-") as folder:
        gnt = os.path.join(folder, "writer.gnt")
        make_gnt.write(gnt, COUNT)
        gradient = lambda: charcell.features([gnt], jobs=jobs, kind="gradient")[0]  # noqa: E731
        design = lambda: charcell.features([gnt], jobs=jobs)[0]  # noqa: E731
        times = {"gradient": [], "design": [], "peer": []}
        with multiprocessing.Pool(jobs) as pool:
            ours, theirs = gradient(), peer(pool, gnt)  # warms the page cache and the pool
            difference = float(np.abs(ours - theirs).max())
            if ours.shape != theirs.shape or difference > 1e-4:
                sys.exit("gradient_vs_opencv: the peer's rows differ from charcell's by up to %g" % difference)
            for _ in range(ROUNDS):
                times["gradient"].append(timed(gradient)[0])
                times["design"].append(timed(design)[0])
                times["peer"].append(timed(lambda: peer(pool, gnt))[0])
        median = {name: statistics.median(values) for name, values in times.items()}
        print(f"samples:                          {len(ours)} of 40 to 130 pixels a side, {jobs} processes and "
              f"workers, {jobs} cores, median of {ROUNDS} alternating runs, load {os.getloadavg()[0]:.1f}; "
              f"the peer's rows within {difference:.1g} of charcell's")
        for name, what in (("gradient", 'features(kind="gradient")'), ("design", 'features(kind="design")'),
                           ("peer", "NumPy + OpenCV peer")):
            print(f"{what + ':':33} {median[name]:.3f} s ({len(ours) / median[name]:.0f} samples/s)")
        print(f"peer / gradient:                  {median['peer'] / median['gradient']:.1f} (target: at least 20)")
        print(f"gradient rate / design rate:      {median['design'] / median['gradient']:.2f} (target: at least 0.5)")


if __name__ == "__main__":
    main()
