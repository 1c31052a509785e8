"""Measure characters on a Dask cluster, as ``charcell-cli batch`` does on one machine.

    python3 -m charcell.dask --scheduler HOST:8786 --jsonl OUT INPUT...

lists the pictures of the inputs (files, and folders searched in name order)
as the batch does, measures them on the cluster's workers and writes the
batch's JSON lines, in the batch's order. Every worker must be able to read
the paths: a shared folder mounted at the same place, or absolute paths that
each can reach.

From Python, ``measure_bag(paths)`` gives a Dask bag of record dicts.
"""

import argparse
import sys

import dask.bag

import charcell
from charcell import _engine

DEFAULT_ROAD = "normalise threshold otsu"


def _measure_partition(paths, road, allow_grey):
    return charcell.measure_many(list(paths), road, allow_grey=allow_grey)


def measure_bag(paths, road=DEFAULT_ROAD, partition_size=100, allow_grey=False):
    """Return a Dask bag of the records of the pictures at paths, in their order.

    Each partition of partition_size paths is measured by measure_many on one
    worker; a picture that fails gives {"path": ..., "error": ...}. The road is
    checked here, before anything is sent to the cluster.
    """
    charcell.measure_many([], road, allow_grey=allow_grey)  # a bad road raises ValueError now
    bag = dask.bag.from_sequence(list(paths), partition_size=max(1, partition_size))
    return bag.map_partitions(_measure_partition, road, allow_grey)


def _records(inputs, road, partition_size, allow_grey):
    """The batch's records for the inputs, measured on the current Dask client."""
    pictures = _engine._batch_pictures(inputs)
    measured = measure_bag([path for path, error in pictures if not error], road, partition_size, allow_grey)
    records = iter(measured.compute())
    return [{"path": path, "error": error} if error else next(records) for path, error in pictures]


def main(argv=None):
    parser = argparse.ArgumentParser(
        prog="python3 -m charcell.dask",
        description="Measure the pictures of the inputs on a Dask cluster and write the JSON lines of "
        "charcell-cli batch, in its order.",
    )
    parser.add_argument("--scheduler", required=True, help="the scheduler's address, HOST:PORT")
    parser.add_argument("--jsonl", required=True, help="the file of JSON lines to write, - for standard output")
    parser.add_argument("--road", default=DEFAULT_ROAD, help='picture commands, default "%(default)s"')
    parser.add_argument("--allow-grey", action="store_true", help="measure a road that leaves grey levels")
    parser.add_argument("--partition-size", type=int, default=100, help="pictures a task, default %(default)s")
    parser.add_argument("inputs", nargs="+", metavar="INPUT", help="a picture file or a folder")
    args = parser.parse_args(argv)

    import distributed

    try:
        charcell.measure_many([], args.road, allow_grey=args.allow_grey)
    except ValueError as error:
        parser.error(str(error))
    with distributed.Client(args.scheduler):
        records = _records(args.inputs, args.road, args.partition_size, args.allow_grey)
    lines = b"".join(_engine._json_line(record) for record in records)
    if args.jsonl == "-":
        sys.stdout.buffer.write(lines)
        sys.stdout.buffer.flush()
    else:
        with open(args.jsonl, "wb") as out:
            out.write(lines)
    # As the batch: 1 when any picture failed.
    return 1 if any("error" in record for record in records) else 0


if __name__ == "__main__":
    sys.exit(main())
