"""Normalise pictures of single characters to the 46 x 90 cell and measure them.

The engine of charcell-cli for Python, running the same road as
``charcell-cli batch``:

    >>> import charcell
    >>> record = charcell.measure("a.bmp")                 # a dict, as a JSON line
    >>> record["columns"], record["rows"], record["chain_code"]   # numpy arrays
    >>> cell = charcell.cell("a.bmp")                      # 90 x 46 uint8, 0 black
    >>> records = charcell.measure_many(paths, jobs=4)     # on C++ threads

A source is a picture file's path or a numpy uint8 array: (H, W) grey,
(H, W, 3) RGB as PIL and scikit-image give it, or BGR with ``bgr=True`` as
OpenCV gives it. The road is the batch's ``--road`` text, by default
"normalise threshold otsu".

To measure on a Dask cluster of many machines, see ``charcell.dask``.
"""

from charcell._engine import cell, measure, measure_many

__all__ = ["measure", "cell", "measure_many"]
