"""The samples of a data set's container, one at a time."""

import os

from charcell._engine import _sample_items


def samples(path):
    """Iterate the samples of a container: (index, label, label_code, picture).

    path: a GNT, IDX (with its labels file beside it), ETL or tar container.
    picture is a uint8 array as the road receives it, ink dark on white paper:
    (H, W) grey levels (GNT, IDX, ETL), or (H, W, 3) RGB for a colour picture
    of a tar shard: measure(picture) gives the record the batch gives the
    sample. label is None where the stored code names no character. A sample
    that cannot be read raises OSError naming its index; the file is read one
    sample at a time, never whole. One iterator is read by one thread at a
    time: another thread's next() while one is reading raises ValueError.
    """
    return _read(os.fsdecode(path), _sample_items(path))  # opened now: a missing file raises here


def _read(name, items):
    for index, label, label_code, picture, failure, _ in items:
        if failure is not None:
            raise OSError("%s sample %d: %s" % (name, index, failure))
        yield index, label, label_code, picture
