#!/usr/bin/python3
"""Fashion-MNIST with charcell's gradient feature and MQDF.

Reads the 60,000 training and 10,000 test pictures of Debian's
dataset-fashion-mnist (apt-get install dataset-fashion-mnist) with charcell's
IDX reader, which gives their labels too; measures the gradient feature (8
directions on a moment-normalised 64 x 64 square, 512 values), fits MQDF
after an LDA projection (or MQDF alone, or scikit-learn's LDA alone) on the
training set and prints the accuracy on the test set and the time a sample
takes to measure and to classify:

    PYTHONPATH=build/python /usr/bin/python3 examples/fashion_mnist.py
    ... --classifier mqdf --train 10000

Clothes are told apart by their outline and texture more than by strokes:
the LDA projection first gains several points over MQDF alone here, where
on characters it gains nothing.

Needs python3-sklearn.
"""

import argparse
import inspect
import os
import time

import numpy as np
from sklearn.discriminant_analysis import LinearDiscriminantAnalysis

import charcell
from charcell.sklearn import MQDF

FOLDER = "/usr/share/datasets/fashion-mnist"


def measure(path):
    """The gradient feature of every picture of an IDX file (the square root
    of each value, nearer a Gaussian's spread), their labels, and the
    seconds a picture took."""
    if "kind" not in inspect.signature(charcell.features).parameters:
        raise SystemExit('this charcell has no gradient feature yet: charcell.features takes no kind="gradient"')
    start = time.perf_counter()
    X, y, _ = charcell.features([path], kind="gradient", normalise="moment")
    return np.sqrt(np.asarray(X, dtype=np.float64)), y, (time.perf_counter() - start) / len(X)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--folder", default=FOLDER, help="where the four IDX files are (default: %(default)s)")
    parser.add_argument("--classifier", choices=("lda+mqdf", "mqdf", "lda"), default="lda+mqdf")
    parser.add_argument("--train", type=int, help="train on only the first TRAIN pictures")
    args = parser.parse_args()
    paths = [os.path.join(args.folder, name) for name in ("train-images-idx3-ubyte.gz", "t10k-images-idx3-ubyte.gz")]
    if not all(os.path.exists(path) for path in paths):
        raise SystemExit("no Fashion-MNIST in %s: apt-get install dataset-fashion-mnist" % args.folder)
    train_X, train_y, _ = measure(paths[0])
    test_X, test_y, measuring = measure(paths[1])
    train_X, train_y = train_X[:args.train], train_y[:args.train]
    model = {"lda+mqdf": MQDF(projection="lda"), "mqdf": MQDF(),
             "lda": LinearDiscriminantAnalysis(solver="eigen", shrinkage="auto")}[args.classifier]
    start = time.perf_counter()
    model.fit(train_X, train_y)
    fitting = time.perf_counter() - start
    start = time.perf_counter()
    accuracy = float(np.mean(model.predict(test_X) == test_y))
    classifying = (time.perf_counter() - start) / len(test_X)
    print("Fashion-MNIST, gradient feature, %s: trained on %d, tested on %d" % (args.classifier.upper(), len(train_X),
                                                                                  len(test_X)))
    print("accuracy %.4f" % accuracy)
    print("a sample: %.3f ms to measure, %.3f ms to classify; fitting took %.1f s" % (1e3 * measuring,
                                                                                         1e3 * classifying, fitting))


if __name__ == "__main__":
    main()
