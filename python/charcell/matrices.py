"""Data sets for machine learning: a fixed-length feature matrix, a stack of
cells or a pandas DataFrame of many characters, with their labels."""

import os
import sys

import numpy as np

from charcell._engine import (DEFAULT_ROAD, DEFAULT_SQUARE_SIZE, FEATURE_NAMES,
                              NORMALISATIONS, _FEATURE_KIND_NAMES, _feature_rows, _is_container, _plan,
                              _sample_items, _sources, cell)

FEATURE_KINDS = tuple(_FEATURE_KIND_NAMES)


def feature_names(kind="design"):
    """The names of the columns features gives for ``kind`` ("design", the
    default, is FEATURE_NAMES; "gradient" the 512 grad_d{d}_r{r}_c{c}; "both"
    the two in that order), as a tuple of str."""
    try:
        return _FEATURE_KIND_NAMES[kind]
    except (KeyError, TypeError):
        raise ValueError("kind must be one of %s, not %r" % (", ".join(FEATURE_KINDS), kind)) from None


class SourcesFailed(Exception):
    """Raised by features, cells and frame with errors="raise" when any source
    failed; ``failures`` holds every one as a (path, index, error) tuple and
    the message lists them all."""

    def __init__(self, failures):
        self.failures = list(failures)
        lines = ["%d of the sources failed:" % len(self.failures)]
        lines += ["  %s: %s" % (_name(path, index), error) for path, index, error in self.failures]
        super().__init__("\n".join(lines))


class SampleInfo(list):
    """Where each row came from: a list of (path, index) tuples, one a row.

    path is the file's path, or None for an array (index is then the array's
    position among the arrays in sources); index is the sample's number inside
    a container, or None for a picture file. ``failures`` lists the sources
    left out with errors="skip", as (path, index, error) tuples.
    """

    def __init__(self, rows=(), failures=()):
        super().__init__(rows)
        self.failures = list(failures)


def _name(path, index):
    if path is None:
        return "array %d" % index
    return path if index is None else "%s[%d]" % (path, index)


def _check_errors(errors):
    if errors not in ("raise", "skip"):
        raise ValueError('errors must be "raise" or "skip", not %r' % (errors,))


def _labels(labels):
    """y: int64 when every label is a class's number (IDX), as learners and
    metrics take classes; else objects, text and None."""
    if labels and all(type(label) is int for label in labels):
        return np.array(labels, dtype=np.int64)
    y = np.empty(len(labels), dtype=object)
    y[:] = labels
    return y


def features(sources, road=DEFAULT_ROAD, jobs=0, allow_grey=False, errors="raise", progress=None, kind="design",
             normalise="moment", size=DEFAULT_SQUARE_SIZE):
    """Measure many characters and return ``(X, y, info)`` for machine learning.

    sources: as measure_many takes them: one path or an iterable of picture
      files, folders (searched as the batch searches them), containers of
      samples and numpy arrays; or one array: a picture when its shape can be
      one ((H, W), or (H, W, 3) or (H, W, 4) with its channels last), else a
      stack of N pictures ((N, H, W), (N, H, W, 1), (N, H, W, 3) or
      (N, H, W, 4)). For a stack of grey pictures 3 or 4 pixels wide, pass
      list(array).
    road, jobs, allow_grey, progress: as measure_many takes them.
    errors: "raise" raises SourcesFailed listing every source that failed;
      "skip" leaves them out and lists them in ``info.failures``. A failure is
      never a row of zeros.

    X: an (N, 147) int32 array, its columns in the order of FEATURE_NAMES:
      column_0 .. column_45  black pixels in each column of the 46 x 90 cell,
                             left to right (the record's columns)
      row_0 .. row_89        black pixels in each row, top to bottom (rows)
      centre_column          black pixels on the centre column (centre_column)
      centre_row             black pixels on the centre row (centre_row)
      area                   black pixels in the whole cell (area)
      direction_0 .. direction_7
                             how many steps of the chain code go in each
                             direction: 0 up, 1 up-right, 2 right, 3
                             down-right, 4 down, 5 down-left, 6 left, 7
                             up-left; they add up to chain_length. The chain
                             code itself differs in length from character to
                             character, so it has no place in a matrix; frame
                             gives it as text.
    kind: "design" (the default, the matrix above), "gradient" or "both".
      "gradient" gives an (N, 512) float32 matrix of the eight-direction
      gradient feature of the picture's ink normalised into a square
      (docs/features.md), its columns feature_names("gradient"); "both" the
      design's 147 columns (as float32, exact) then the 512, an (N, 659)
      float32 matrix. The road's record is the same whichever kind is asked.
    normalise: how the gradient's square is made: "moment" (the default),
      "line-density", "cell" (the design's 46 x 90 cell) or "none" (the
      picture's ink as it stands, its own size); size: the square's side, 8
      to 1024 (64 by default; not used by "cell" and "none").
    y: each sample's label: an int64 array of class numbers where every
      sample is labelled by its class's number (IDX files), else an object
      array of str (a character, a tar shard's text), with None where a
      source carries no label (a picture file, an array).
    info: a SampleInfo, the (path, index) of each row.
    """
    return _rows(sources, road, jobs, allow_grey, errors, progress=progress, kind=kind, normalise=normalise,
                 size=size)


def _rows(sources, road, jobs, allow_grey, errors, chain_codes=False, progress=None, kind="design",
          normalise="moment", size=DEFAULT_SQUARE_SIZE):
    """X, y and info of the sources (and the chain codes as text), raising
    SourcesFailed for any failure unless errors is "skip". Each record
    becomes its row as it comes: the records of millions of samples are never
    held at once."""
    _check_errors(errors)
    X, labels, rows, failures, *codes = _feature_rows(sources, road, jobs, allow_grey=allow_grey,
                                                      chain_codes=chain_codes, progress=progress, kind=kind,
                                                      normalise=normalise, size=int(size))
    if failures and errors == "raise":
        raise SourcesFailed(failures)
    return (X, _labels(labels), SampleInfo(rows, failures), *codes)


def _pictures_of(sources):
    """The sources with folders replaced by the pictures in them, as
    measure_many expands them: (source, listing error or None) pairs; a
    folder that holds nothing to measure raises ValueError, as there."""
    for source in sources:
        if isinstance(source, np.ndarray) or not os.path.isdir(source):
            yield source, None
            continue
        items, nothing_found = _plan([source], sys.maxsize)
        if nothing_found:
            raise ValueError(nothing_found[0])
        yield from ((path, error) for path, error, _ in items)


def cells(sources, road=DEFAULT_ROAD, allow_grey=False, errors="raise", normalise=None, size=DEFAULT_SQUARE_SIZE):
    """Run the road on many characters and return ``(cells, y, info)``.

    cells: an (N, 90, 46) uint8 stack of the cells the road leaves (0 black,
      255 white; grey levels with allow_grey, as cell gives them), for
      networks that learn from pictures. y, info and errors are as features
      gives and takes them, row for row the same for the same sources: a
      container gives a row a sample, labelled as features labels it.
    normalise: None (the default) for those cells, or one of NORMALISATIONS
      for the squares the gradient feature is measured on instead, as cell
      gives them: (N, size, size) for "moment" and "line-density", (N, 90, 46)
      for "cell", the pictures' own size for "none" (which must then be one
      size: ValueError otherwise); size: the square's side, 8 to 1024 (64 by
      default).
    """
    _check_errors(errors)
    size = int(size)
    # A blank picture checks the arguments and tells the shape of an empty stack.
    shape = cell(np.full((2, 2), 255, np.uint8), road, allow_grey=allow_grey, normalise=normalise, size=size).shape
    stack, labels, info, failures = [], [], [], []
    array_number = 0
    for source, listing_error in _pictures_of(_sources(sources)):
        if isinstance(source, np.ndarray):
            path, index = None, array_number
            array_number += 1
        else:
            path, index = os.fsdecode(source), None
        try:
            if listing_error is not None:
                raise OSError(listing_error)
            if path is not None and _is_container(source):
                _sample_cells(source, path, road, allow_grey, normalise, size, stack, labels, info, failures)
                continue
            stack.append(cell(source, road, allow_grey=allow_grey, normalise=normalise, size=size))
            labels.append(None)
            info.append((path, index))
        except OSError as error:
            failures.append((path, index, str(error)))
    if failures and errors == "raise":
        raise SourcesFailed(failures)
    if normalise == "none" and len({square.shape for square in stack}) > 1:
        sizes = sorted({f"{square.shape[1]} x {square.shape[0]}" for square in stack})
        raise ValueError(f'normalise="none" keeps each picture its own size, and these differ ({", ".join(sizes[:3])}'
                         f'{", ..." if len(sizes) > 3 else ""}): they make no stack; ask charcell.cell for each, '
                         f'or another normalisation')
    out = np.stack(stack) if stack else np.zeros((0, *shape), dtype=np.uint8)
    return out, _labels(labels), SampleInfo(info, failures)


def _sample_cells(source, path, road, allow_grey, normalise, size, stack, labels, info, failures):
    """The cells of a container's samples, a sample that cannot be read, or
    whose picture the road refuses, a failure of its own."""
    for index, label, _, picture, reason, class_number in _sample_items(source):
        try:
            if reason is not None:
                raise OSError(reason)
            stack.append(cell(picture, road, allow_grey=allow_grey, normalise=normalise, size=size))
        except OSError as error:
            failures.append((path, index, str(error)))
            continue
        labels.append(label if class_number is None or label is None else class_number)
        info.append((path, index))


def frame(sources, road=DEFAULT_ROAD, jobs=0, allow_grey=False, errors="raise", progress=None):
    """Measure many characters into a pandas DataFrame, one row a sample.

    Columns: path, index, label (None where absent), the 147 FEATURE_NAMES as
    int32, and chain_code, the chain code as text ("2,2,4,4"). Takes the
    arguments features takes; with errors="skip" the failures are in the
    frame's ``attrs["failures"]``. Imports pandas only when called.
    """
    import pandas

    X, y, info, chain_codes = _rows(sources, road, jobs, allow_grey, errors, chain_codes=True, progress=progress)
    table = pandas.DataFrame(X, columns=list(FEATURE_NAMES))
    table.insert(0, "path", [path for path, _ in info])
    table.insert(1, "index", pandas.array([index for _, index in info], dtype="Int64"))
    table.insert(2, "label", y)
    table["chain_code"] = chain_codes
    table.attrs["failures"] = info.failures
    return table
