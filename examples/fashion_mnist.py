#!/usr/bin/python3
"""Fashion-MNIST with charcell's gradient feature, LDA and MQDF.

Reads the 60,000 training and 10,000 test pictures of Debian's
dataset-fashion-mnist (apt-get install dataset-fashion-mnist) with charcell's
IDX reader, which gives their labels too; measures the gradient feature of
each picture as it stands (normalise="none": the 28 x 28 picture's darkness,
8 directions on an 8 x 8 grid, 512 values); fits scikit-learn's LDA (the
default) or MQDF on the training set alone and prints the accuracy on the
test set, each class's, the pairs most often taken for one another, and the
time a sample takes to measure and to classify:

    PYTHONPATH=build/python /usr/bin/python3 examples/fashion_mnist.py
    ... --classifier mqdf             # k by 3-fold cross-validation on the training set
    ... --classifier mqdf --k 20 --train 10000

The pictures are already centred and scaled, and a garment's size, outline
and shading are what tell it from another: the moment normalisation, made
for characters, stretches a sandal and a trouser leg to the same spread and
loses that (--normalise moment compares), and the ink of Otsu's split drops
the light parts of a garment.

Needs python3-sklearn.
"""

import argparse
import collections
import os
import time

import numpy as np
from sklearn.discriminant_analysis import LinearDiscriminantAnalysis
from sklearn.model_selection import GridSearchCV, StratifiedKFold

import charcell
from charcell.sklearn import MQDF

FOLDER = "/usr/share/datasets/fashion-mnist"
CLASSES = ["T-shirt/top", "Trouser", "Pullover", "Dress", "Coat", "Sandal", "Shirt", "Sneaker", "Bag", "Ankle boot"]
K_CHOICES = (10, 20, 40)


def measure(path, normalise):
    """The gradient feature of every picture of an IDX file, as float64
    rows, their labels (as ints), and the seconds a picture took."""
    start = time.perf_counter()
    X, y, _ = charcell.features([path], kind="gradient", normalise=normalise)
    seconds = (time.perf_counter() - start) / len(X)
    return np.asarray(X, dtype=np.float64), y.astype(int), seconds


def model_for(classifier, k, X, y):
    """The classifier, its hyper-parameters chosen on the training set alone:
    LDA's shrinkage by Ledoit and Wolf's formula, MQDF's k (unless given) by
    3-fold cross-validation. Returns the model, fitted, and what was chosen."""
    if classifier == "lda":
        return LinearDiscriminantAnalysis(solver="eigen", shrinkage="auto").fit(X, y), "shrinkage by Ledoit-Wolf"
    projection = "lda" if classifier == "lda+mqdf" else None
    if k is not None:
        return MQDF(k=k, projection=projection).fit(X, y), "k = %d" % k
    if projection:  # 9 dimensions after LDA: k below 9
        search = GridSearchCV(MQDF(projection=projection), {"k": [2, 4, 8]}, cv=StratifiedKFold(3))
    else:
        search = GridSearchCV(MQDF(), {"k": list(K_CHOICES)}, cv=StratifiedKFold(3))
    search.fit(X, y)
    scores = ", ".join("k %d: %.4f" % (p["k"], s) for p, s in zip(search.cv_results_["params"],
                                                                   search.cv_results_["mean_test_score"]))
    return search.best_estimator_, "k = %d by 3-fold cross-validation on the training set (%s)" % (
        search.best_params_["k"], scores)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--folder", default=FOLDER, help="where the four IDX files are (default: %(default)s)")
    parser.add_argument("--classifier", choices=("lda", "mqdf", "lda+mqdf"), default="lda")
    parser.add_argument("--k", type=int, help="MQDF's k (default: chosen by cross-validation on the training set)")
    parser.add_argument("--normalise", default="none", choices=charcell.NORMALISATIONS,
                        help="how the feature's plane is made (default: %(default)s, the picture as it stands)")
    parser.add_argument("--train", type=int, help="train on only the first TRAIN pictures")
    args = parser.parse_args()
    paths = [os.path.join(args.folder, name) for name in ("train-images-idx3-ubyte.gz", "t10k-images-idx3-ubyte.gz")]
    if not all(os.path.exists(path) for path in paths):
        raise SystemExit("no Fashion-MNIST in %s: apt-get install dataset-fashion-mnist" % args.folder)
    train_X, train_y, _ = measure(paths[0], args.normalise)
    test_X, test_y, measuring = measure(paths[1], args.normalise)
    train_X, train_y = train_X[:args.train], train_y[:args.train]
    start = time.perf_counter()
    model, chosen = model_for(args.classifier, args.k, train_X, train_y)
    fitting = time.perf_counter() - start
    start = time.perf_counter()
    predicted = model.predict(test_X)
    classifying = (time.perf_counter() - start) / len(test_X)
    print("Fashion-MNIST, gradient feature (normalise=%s), %s: trained on %d, tested on %d; %s"
          % (args.normalise, args.classifier.upper(), len(train_X), len(test_X), chosen))
    print("accuracy %.4f" % np.mean(predicted == test_y))
    print("by class: " + ", ".join("%s %.3f" % (name, np.mean(predicted[test_y == c] == c))
                                   for c, name in enumerate(CLASSES)))
    confused = collections.Counter((CLASSES[t], CLASSES[p]) for t, p in zip(test_y, predicted) if t != p)
    print("most confused: " + ", ".join("%s as %s %d" % (t, p, n) for (t, p), n in confused.most_common(5)))
    print("a sample: %.3f ms to measure, %.3f ms to classify; fitting took %.1f s"
          % (1e3 * measuring, 1e3 * classifying, fitting))


if __name__ == "__main__":
    main()
