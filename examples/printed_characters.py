#!/usr/bin/python3
"""Do charcell's 147 features tell printed characters apart in a font never seen?

Draws Traditional Chinese characters (spread over Big5's level 1) in each TW
font Debian ships (fonts-arphic-ukai, fonts-arphic-uming, fonts-cwtex-*,
fonts-wqy-microhei), every picture with its own size, shift, slant, blur and
noise; trains a nearest-neighbour classifier on all the fonts but one and
tests it on that one (each font in turn, or the one --held-out names), once
on the features and once on the raw cells, and prints both accuracies and
the time taken:

    PYTHONPATH=build/python /usr/bin/python3 examples/printed_characters.py
    ... --characters 100 --variants 1 --held-out "AR PL UKai TW"

--mqdf adds a third column: a recogniser's accuracy, MQDF on charcell's
gradient feature (8 directions on a moment-normalised 64 x 64 square).

Needs python3-pil and python3-sklearn.
"""

import argparse
import functools
import os
import random
import time

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont
from sklearn.preprocessing import StandardScaler

import charcell
from charcell.sklearn import MQDF

FONT_FOLDER = "/usr/share/fonts/truetype"
# (name, file, face in a collection)
FONTS = [
    ("AR PL UKai TW", "arphic/ukai.ttc", 2),
    ("AR PL UMing TW", "arphic/uming.ttc", 2),
    ("cwTeXFangSong", "cwtex/cwfs.ttf", 0),
    ("cwTeXHeiBold", "cwtex/cwheib.ttf", 0),
    ("cwTeXKai", "cwtex/cwkai.ttf", 0),
    ("cwTeXMing", "cwtex/cwming.ttf", 0),
    ("cwTeXYen", "cwtex/cwyen.ttf", 0),
    ("WenQuanYi Micro Hei", "wqy/wqy-microhei.ttc", 0),
]
PICTURE = 64  # pixels a side


def installed_fonts():
    """The fonts of FONTS that are installed, as (name, path, face)."""
    return [(name, os.path.join(FONT_FOLDER, file), face) for name, file, face in FONTS
            if os.path.exists(os.path.join(FONT_FOLDER, file))]


def big5_level1():
    """Big5's level-1 characters (0xA440 to 0xC67E), in code order."""
    found = []
    for lead in range(0xA4, 0xC7):
        for trail in list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF)):
            if (lead, trail) > (0xC6, 0x7E):
                break
            try:
                found.append(bytes([lead, trail]).decode("big5"))
            except UnicodeDecodeError:
                pass
    return found


def characters(count):
    """count characters spread evenly over level 1 (which runs from few
    strokes to many), so that the set is not only the simplest ones."""
    every = big5_level1()
    step = len(every) / count
    return [every[int(i * step)] for i in range(count)]


@functools.lru_cache(maxsize=None)
def font_of(path, face, size):
    # The collections run to 20 MB: read each size once, not once a picture.
    return ImageFont.truetype(path, size, index=face)


def render(character, font_path, face, rnd):
    """A grey picture of one character: dark ink on a light, uneven ground,
    shifted, slanted, blurred and noisy."""
    font = font_of(font_path, face, rnd.randint(40, 54))
    ground = rnd.randint(200, 245)
    picture = Image.new("L", (PICTURE, PICTURE), ground)
    draw = ImageDraw.Draw(picture)
    left, top, right, bottom = draw.textbbox((0, 0), character, font=font)
    x = (PICTURE - (right - left)) // 2 - left + rnd.randint(-4, 4)
    y = (PICTURE - (bottom - top)) // 2 - top + rnd.randint(-4, 4)
    draw.text((x, y), character, fill=rnd.randint(10, 70), font=font)
    picture = picture.rotate(rnd.uniform(-4, 4), resample=Image.BILINEAR, fillcolor=ground)
    picture = picture.filter(ImageFilter.GaussianBlur(rnd.uniform(0.3, 1.2)))
    pixels = np.asarray(picture, dtype=np.float32)
    noise = np.random.default_rng(rnd.getrandbits(32)).normal(0, rnd.uniform(4, 14), pixels.shape)
    return np.clip(pixels + noise, 0, 255).astype(np.uint8)


def draw_set(chars, fonts, variants, seed):
    """Pictures (N, 64, 64), their characters and their fonts' names."""
    rnd = random.Random(seed)
    pictures, labels, font_names = [], [], []
    for name, path, face in fonts:
        for char in chars:
            for _ in range(variants):
                pictures.append(render(char, path, face, rnd))
                labels.append(char)
                font_names.append(name)
    return np.stack(pictures), np.array(labels), np.array(font_names)


def accuracy(train_X, train_y, test_X, test_y):
    """The share of test pictures whose nearest training picture (Euclidean,
    on standardised values) shows the same character."""
    scaler = StandardScaler().fit(train_X)
    train = scaler.transform(train_X).astype(np.float32)
    test = scaler.transform(test_X).astype(np.float32)
    # |a - b|^2 = |a|^2 - 2ab + |b|^2, one matrix product for every pair
    # (scikit-learn's neighbours take minutes on 4140 pixels a cell).
    distances = (train * train).sum(axis=1)[None, :] - 2 * test @ train.T
    return float(np.mean(train_y[distances.argmin(axis=1)] == test_y))


def gradient_features(pictures, normalisations=("moment",)):
    """charcell's gradient feature of each picture (its values already square
    roots), as float64 rows for MQDF: of the square of each normalisation in
    turn, side by side (512 values each)."""
    return np.hstack([np.asarray(charcell.features(pictures, kind="gradient", normalise=n)[0], dtype=np.float64)
                      for n in normalisations])


def held_out_accuracies(count=300, variants=2, held_out=None, seed=1, mqdf=False):
    """Draws and measures the pictures once, then for the font held_out (or
    for each font in turn when None) trains on the other fonts and tests on
    it. Returns a dict: classes, fonts, pictures, seconds, and accuracies,
    {font: (accuracy on the 147 features, accuracy on the raw cells)}, with
    mqdf a third, MQDF's on the gradient feature, and the seconds a sample
    takes to measure that feature (measuring) and to classify (classifying)."""
    start = time.monotonic()
    fonts = installed_fonts()
    names = [name for name, _, _ in fonts]
    if held_out is not None and held_out not in names:
        raise SystemExit("the font %r is not installed (have: %s)" % (held_out, ", ".join(names)))
    chars = characters(count)
    pictures, labels, font_names = draw_set(chars, fonts, variants, seed)
    X, _, _ = charcell.features(pictures)
    cells, _, _ = charcell.cells(pictures)
    raw = cells.reshape(len(cells), -1)
    start_gradient = time.perf_counter()
    gradient = gradient_features(pictures) if mqdf else None
    measuring = (time.perf_counter() - start_gradient) / len(pictures)
    accuracies, classifying, classified = {}, 0.0, 0
    for name in names if held_out is None else [held_out]:
        train, test = font_names != name, font_names == name
        accuracies[name] = (accuracy(X[train], labels[train], X[test], labels[test]),
                            accuracy(raw[train], labels[train], raw[test], labels[test]))
        if mqdf:
            model = MQDF().fit(gradient[train], labels[train])
            start_classifying = time.perf_counter()
            accuracies[name] += (float(np.mean(model.predict(gradient[test]) == labels[test])),)
            classifying += time.perf_counter() - start_classifying
            classified += int(test.sum())
    result = {"classes": len(chars), "fonts": len(fonts), "pictures": len(pictures),
              "accuracies": accuracies, "seconds": time.monotonic() - start}
    if mqdf:
        result.update(measuring=measuring, classifying=classifying / classified)
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--characters", type=int, default=300, help="how many characters (classes)")
    parser.add_argument("--variants", type=int, default=2, help="pictures of each character in each font")
    parser.add_argument("--held-out", help="the one font to test on (default: each font in turn)")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--mqdf", action="store_true", help="also MQDF on the gradient feature")
    args = parser.parse_args()
    result = held_out_accuracies(args.characters, args.variants, args.held_out, args.seed, args.mqdf)
    print("%(classes)d characters, %(fonts)d fonts, %(pictures)d pictures; 1-nearest neighbour, "
          "trained on the other fonts" % result)
    print("held-out font            147 features  raw cells   (chance %.3f)%s"
          % (1 / result["classes"], "  gradient MQDF" if args.mqdf else ""))
    rows = list(result["accuracies"].items())
    if len(rows) > 1:
        rows.append(("mean", np.mean(list(result["accuracies"].values()), axis=0)))
    for name, values in rows:
        print("%-24s %12.3f %10.3f" % (name, values[0], values[1]) + ("%32.3f" % values[2] if args.mqdf else ""))
    print("time: %.1f s" % result["seconds"])
    if args.mqdf:
        print("a sample, gradient MQDF: %.3f ms to measure, %.3f ms to classify"
              % (1e3 * result["measuring"], 1e3 * result["classifying"]))


if __name__ == "__main__":
    main()
