"""Normalise pictures of single characters to the 46 x 90 cell and measure them.

The engine of charcell-cli for Python, running the same road as
``charcell-cli batch``:

    >>> import charcell
    >>> record = charcell.measure("a.bmp")                 # a dict, as a JSON line
    >>> record["columns"], record["rows"], record["chain_code"]   # numpy arrays
    >>> cell = charcell.cell("a.bmp")                      # 90 x 46 uint8, 0 black
    >>> records = charcell.measure_many(paths, jobs=4)     # on C++ threads
    >>> records = charcell.measure_many(["folder"])        # its pictures, as the batch finds them

A source is a picture file's path or a numpy uint8 array: (H, W) grey,
(H, W, 3) RGB as PIL and scikit-image give it, or BGR with ``bgr=True`` as
OpenCV gives it. The road is the batch's ``--road`` text, by default
"normalise threshold otsu".

The threshold of ``threshold otsu`` (the default road) is the design's own
variant of Otsu's method: it scores each split by the plain sum of the two
classes' variances, without weighting them by their share of the pixels. On
printed characters it lands a median of 62 grey levels away from the textbook
method (``skimage.filters.threshold_otsu``); stored results rely on it, so it
is kept.

To measure on a Dask cluster of many machines, see ``charcell.dask``.
"""

from charcell import _interpreter

_interpreter.check()

from charcell._engine import DEFAULT_ROAD, cell, list_pictures, measure, measure_many  # noqa: E402
from charcell.reading import samples  # noqa: E402
from charcell.matrices import (FEATURE_KINDS, FEATURE_NAMES, NORMALISATIONS, SampleInfo, SourcesFailed,  # noqa: E402
                               cells, feature_names, features, frame)

__all__ = ["measure", "cell", "measure_many", "list_pictures", "samples", "FEATURE_NAMES", "FEATURE_KINDS",
           "NORMALISATIONS", "feature_names", "features", "cells",
           "frame", "SampleInfo", "SourcesFailed"]
