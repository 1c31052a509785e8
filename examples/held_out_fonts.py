#!/usr/bin/python3
"""A printed-character recogniser tried on a font it never saw.

Draws 100 common Traditional Chinese characters in five of the TW fonts
Debian ships (fonts-arphic-ukai, fonts-arphic-uming, fonts-cwtex-*), three
pictures of each in each font (each its own size, shift and blur); measures
charcell's gradient feature (8 directions on a normalised 64 x 64 square,
512 values) on two squares of each picture, normalised by its moments and by
its line densities, side by side; then, for each font in turn, trains MQDF on
the other four fonts and tests it on that one. Prints each held-out font's
accuracy, the pairs of characters most often taken for one another, and the time a
sample takes to measure and to classify:

    PYTHONPATH=build/python /usr/bin/python3 examples/held_out_fonts.py
    ... --characters 20 --renderings 1 --held-out cwTeXKai
    ... --projection lda      # MQDF on the 99 LDA components instead
    ... --normalise moment    # one square, normalised by the moments alone

The two squares see a character differently: the moments follow where its
ink lies, the line densities how its strokes are spaced, which holds when a
bold font's strokes fill what a light font leaves as paper. The moments
alone miss two pictures of the bold font; the line densities alone miss none
here but do worse on the noisy characters of printed_characters.py
(docs/features.md); side by side they miss none here, whatever MQDF's k.

MQDF's k is chosen for each held-out font on the other four alone, each of
them recognised in turn by a model of the other three (--k gives it).
An LDA projection first changes nothing on this set (every font is
recognised either way) and makes each fit several times as slow.

Needs python3-pil and python3-sklearn.
"""

import argparse
import collections
import os
import random
import sys
import time

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from printed_characters import FONT_FOLDER, font_of, gradient_features  # noqa: E402

import charcell  # noqa: E402
from charcell.sklearn import MQDF  # noqa: E402

# (name, file, face in a collection): Ming and Kai faces from two foundries each, and a
# Hei, so that most held-out fonts share a style, but not the drawing, with a training font.
FONTS = [
    ("AR PL UKai TW", "arphic/ukai.ttc", 2),
    ("AR PL UMing TW", "arphic/uming.ttc", 2),
    ("cwTeXKai", "cwtex/cwkai.ttf", 0),
    ("cwTeXMing", "cwtex/cwming.ttf", 0),
    ("cwTeXHeiBold", "cwtex/cwheib.ttf", 0),
]
# The most used characters of written Chinese, in order, as Traditional forms.
COMMON = ("的一是不了人我在有他這中大來上國個到說們為子和你地出道也時年得就那要下以生會自著去之過家學對可她裡後小麼"
          "心多天而能好都然沒日於起還發成事只作當想看文無開手十用主行方又如前所本見經頭面公同三已老從動兩長知民樣現分將外"
          "但身些與高意進把法此實回二理美點月明其種聲全工己話兒者向情部正名定女問力機給等幾很業最間新什打便位因重被走電四")
PICTURE = 64  # pixels a side
K_CHOICES = (10, 20, 40, 60)  # MQDF's k, one chosen by leave-one-font-out on the training fonts
# Each rendering of a character: (font size, largest shift in pixels, blur radius)
RENDERINGS = [(48, 2, 0.0), (40, 6, 0.6), (56, 1, 1.0)]
# The squares whose gradient features are set side by side, by --normalise.
NORMALISATIONS = {"both": ("moment", "line-density"), "moment": ("moment",), "line-density": ("line-density",)}


def render(character, path, face, rendering, rnd):
    """A grey picture of one character, dark on light, as rendering says."""
    size, shift, blur = rendering
    font = font_of(path, face, size)
    picture = Image.new("L", (PICTURE, PICTURE), 235)
    draw = ImageDraw.Draw(picture)
    left, top, right, bottom = draw.textbbox((0, 0), character, font=font)
    if right <= left or bottom <= top:
        raise SystemExit("the font %s has no %s" % (path, character))
    x = (PICTURE - (right - left)) // 2 - left + rnd.randint(-shift, shift)
    y = (PICTURE - (bottom - top)) // 2 - top + rnd.randint(-shift, shift)
    draw.text((x, y), character, fill=30, font=font)
    if blur:
        picture = picture.filter(ImageFilter.GaussianBlur(blur))
    return np.asarray(picture)


def draw_set(chars, fonts, renderings, seed):
    """Pictures (N, 64, 64), their characters and their fonts' names."""
    rnd = random.Random(seed)
    pictures, labels, font_names = [], [], []
    for name, path, face in fonts:
        for char in chars:
            for rendering in RENDERINGS[:renderings]:
                pictures.append(render(char, path, face, rendering, rnd))
                labels.append(char)
                font_names.append(name)
    return np.stack(pictures), np.array(labels), np.array(font_names)


def installed(fonts):
    return [(name, os.path.join(FONT_FOLDER, file), face) for name, file, face in fonts
            if os.path.exists(os.path.join(FONT_FOLDER, file))]


def chosen_k(X, labels, font_names, projection):
    """MQDF's k, chosen on the training fonts alone: each candidate's
    accuracy when each of them in turn is recognised by a model of the
    others, the best (the smallest of a tie)."""
    candidates = [k for k in K_CHOICES if k < (X.shape[1] if projection is None else len(set(labels)) - 1)]
    fonts = sorted(set(font_names))

    def accuracy(k):
        return np.mean([np.mean(MQDF(k=k, projection=projection).fit(X[font_names != f], labels[font_names != f])
                                .predict(X[font_names == f]) == labels[font_names == f]) for f in fonts])
    scores = [accuracy(k) for k in candidates]
    return candidates[int(np.argmax(scores))]


def held_out_results(count=100, renderings=3, held_out=None, seed=1, projection=None, fonts=FONTS, k=None,
                     normalise="both"):
    """Draws and measures the pictures once (the squares of normalise, a key
    of NORMALISATIONS), then for the font held_out (or each font in turn
    when None) fits MQDF (with the projection, None, "lda" or "pca") on the
    other fonts and tests it on that one; its k, unless given, chosen by
    chosen_k on those other fonts. Returns a dict: classes,
    fonts, pictures, accuracies {font: accuracy}, ks {font: k}, confusions
    (a Counter of (true, taken for) pairs over every held-out font), and the
    seconds a sample takes to measure and to classify."""
    fonts = installed(fonts)
    names = [name for name, _, _ in fonts]
    if held_out is not None and held_out not in names:
        raise SystemExit("the font %r is not among %s" % (held_out, ", ".join(names)))
    if count > len(COMMON):
        raise SystemExit("there are %d characters to draw, not %d" % (len(COMMON), count))
    pictures, labels, font_names = draw_set(list(COMMON[:count]), fonts, renderings, seed)
    start = time.perf_counter()
    X = gradient_features(pictures, NORMALISATIONS[normalise])
    measuring = (time.perf_counter() - start) / len(X)
    accuracies, ks, confusions, classifying, classified = {}, {}, collections.Counter(), 0.0, 0
    for name in names if held_out is None else [held_out]:
        train, test = font_names != name, font_names == name
        ks[name] = k if k is not None else chosen_k(X[train], labels[train], font_names[train], projection)
        model = MQDF(k=ks[name], projection=projection).fit(X[train], labels[train])
        start = time.perf_counter()
        predicted = model.predict(X[test])
        classifying += time.perf_counter() - start
        classified += int(test.sum())
        accuracies[name] = float(np.mean(predicted == labels[test]))
        confusions.update((t, p) for t, p in zip(labels[test], predicted) if t != p)
    return {"classes": count, "fonts": len(fonts), "pictures": len(pictures), "accuracies": accuracies, "ks": ks,
            "confusions": confusions, "measuring": measuring, "classifying": classifying / classified}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--characters", type=int, default=100, help="how many characters (classes), at most %d"
                        % len(COMMON))
    parser.add_argument("--renderings", type=int, default=3, choices=range(1, len(RENDERINGS) + 1),
                        help="pictures of each character in each font")
    parser.add_argument("--held-out", help="the one font to test on (default: each font in turn)")
    parser.add_argument("--projection", choices=("none", "lda", "pca"), default="none",
                        help="project the features before MQDF")
    parser.add_argument("--k", type=int, help="MQDF's k (default: chosen on the training fonts for each held-out one)")
    parser.add_argument("--normalise", choices=tuple(NORMALISATIONS), default="both",
                        help="the squares measured: moment, line-density, or both side by side (the default)")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    projection = None if args.projection == "none" else args.projection
    result = held_out_results(args.characters, args.renderings, args.held_out, args.seed, projection, k=args.k,
                              normalise=args.normalise)
    print("%d characters, %d fonts, %d pictures; gradient feature (%s), %sMQDF, trained on the other fonts"
          % (result["classes"], result["fonts"], result["pictures"], " + ".join(NORMALISATIONS[args.normalise]),
             projection.upper() + ", " if projection else ""))
    for name, accuracy in result["accuracies"].items():
        print("%-16s %.4f  (k %d)" % (name, accuracy, result["ks"][name]))
    confused = result["confusions"].most_common(5)
    print("most confused: " + (", ".join("%s as %s %d" % (t, p, n) for (t, p), n in confused) or "none"))
    print("a sample: %.3f ms to measure, %.3f ms to classify" % (1e3 * result["measuring"],
                                                                 1e3 * result["classifying"]))


if __name__ == "__main__":
    main()
