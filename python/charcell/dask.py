"""Measure characters on a Dask cluster, as ``charcell-cli batch`` does on one machine.

    python3 -m charcell.dask --scheduler HOST:8786 --jsonl OUT INPUT...

lists the pictures of the inputs (files, folders searched in name order, ``-``
for a list of paths on standard input) as the batch does, measures them on
the cluster's workers and writes the batch's JSON lines, in the batch's order,
as the tasks that hold them finish. Paths are made absolute on the machine
that lists them, so every worker must read them at the same place (a shared
folder mounted alike on all); the records keep the paths as given.

Exit status: 0 when every picture was measured, 1 when any failed, 2 for a
usage error, 3 when the run could not finish (the scheduler went away, the
output could not be written), 130 when stopped by Ctrl-C.

From Python, ``measure_bag(paths)`` gives a Dask bag of record dicts.
"""

import argparse
import collections
import contextlib
import os
import sys
import time

import dask.bag

import charcell
from charcell import DEFAULT_ROAD, _engine

CANNOT_FINISH = 3
INTERRUPTED = 130


def _measure_partition(paths, road, allow_grey):
    return charcell.measure_many(list(paths), road, allow_grey=allow_grey)


def measure_bag(paths, road=DEFAULT_ROAD, partition_size=100, allow_grey=False):
    """Return a Dask bag of the records of the pictures at paths, in their order.

    Each partition of partition_size paths is measured by measure_many on one
    worker; a picture that fails gives {"path": ..., "error": ...}. The road is
    checked here, before anything is sent to the cluster. Relative paths are
    read from each worker's own working folder.
    """
    charcell.measure_many([], road, allow_grey=allow_grey)  # a bad road raises ValueError now
    bag = dask.bag.from_sequence(list(paths), partition_size=max(1, partition_size))
    return bag.map_partitions(_measure_partition, road, allow_grey)


def _measure_task(paths, road, allow_grey):
    """The JSON lines of each of one task's pictures, measured at their
    absolute paths and recorded under the paths as given: a list a picture,
    of one line, or of a line a sample for a container."""
    records = iter(charcell.measure_many([absolute for _, absolute in paths], road, allow_grey=allow_grey))
    record = next(records, None)
    grouped = []
    for given, absolute in paths:
        lines = []
        while record is not None and record["path"] == absolute:
            record["path"] = given
            if "error" in record:
                # The reason names the file as the batch would: as it was given.
                record["error"] = record["error"].replace(absolute, given)
            lines.append(_engine._json_line(record))
            record = next(records, None)
        grouped.append(lines)
    return grouped


def _read_list(stream, separator):
    data = stream.buffer.read()
    return [os.fsdecode(entry.rstrip(b"\r") if separator == b"\n" else entry)
            for entry in data.split(separator) if entry]


class _Progress:
    """A progress line on a terminal and the batch's summary line."""

    def __init__(self, total, show):
        self.total, self.show = total, show
        self.done = self.failed = 0
        self.start = self.drawn = time.monotonic()

    def add(self, done, failed):
        self.done += done
        self.failed += failed
        now = time.monotonic()
        if self.show and now - self.drawn >= 0.2:
            self.drawn = now
            self._draw(now)

    def _draw(self, now):
        rate = self.done / max(now - self.start, 1e-9)
        left = (self.total - self.done) / rate if rate else 0
        sys.stderr.write("\r%d/%d  %d failed  %.0f/s  %.0f s left " % (self.done, self.total, self.failed, rate, left))
        sys.stderr.flush()

    def finish(self):
        now = time.monotonic()
        if self.show:
            self._draw(now)
            sys.stderr.write("\n")
        if self.show or self.failed:
            seconds = now - self.start
            sys.stderr.write("%d pictures, %d failed, %.1f s, %.0f pictures/s\n"
                             % (self.done, self.failed, seconds, self.done / max(seconds, 1e-9)))


class _OutputFailed(Exception):
    """A write of the records that did not go through."""


def _run(client, args, pictures, out, progress):
    """Submits tasks of partition_size pictures, at most a few a worker in
    flight, and writes their lines in input order as they come back."""
    window = max(2, 4 * len(client.scheduler_info()["workers"]))
    in_flight = collections.deque()
    next_start = 0
    listed_failures = {}

    def submit():
        nonlocal next_start
        while next_start < len(pictures) and len(in_flight) < window:
            chunk = pictures[next_start:next_start + args.partition_size]
            measured = [(path, os.path.abspath(path)) for path, error in chunk if error is None]
            for i, (path, error) in enumerate(chunk):
                if error is not None:
                    listed_failures[next_start + i] = _engine._json_line({"path": path, "error": error})
            future = client.submit(_measure_task, measured, args.road, args.allow_grey, pure=False,
                                   retries=3) if measured else None
            in_flight.append((next_start, len(chunk), future))
            next_start += len(chunk)

    submit()
    while in_flight:
        start, count, future = in_flight.popleft()
        measured = iter(future.result() if future is not None else [])
        written = []
        for index in range(start, start + count):
            written += [listed_failures.pop(index)] if index in listed_failures else next(measured)
        try:
            out.writelines(written)
            out.flush()
        except OSError as error:
            raise _OutputFailed(error) from error
        # A path is written with its quotes escaped, so only a failure's own key reads so.
        progress.add(count, sum(b',"error":' in line for line in written))
        submit()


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
    parser.add_argument("-0", "--null", action="store_true", help="the list on standard input ends paths with NUL")
    parser.add_argument("inputs", nargs="+", metavar="INPUT", help="a picture file, a folder, or - for a list")
    args = parser.parse_args(argv)
    if args.partition_size < 1:
        parser.error("--partition-size must be at least 1")
    try:
        charcell.measure_many([], args.road, allow_grey=args.allow_grey)
    except ValueError as error:
        parser.error(str(error))

    inputs = []
    for given in args.inputs:
        inputs += _read_list(sys.stdin, b"\0" if args.null else b"\n") if given == "-" else [given]
    pictures = charcell.list_pictures(inputs)

    import distributed

    progress = _Progress(len(pictures), sys.stderr.isatty())
    try:
        out = sys.stdout.buffer if args.jsonl == "-" else open(args.jsonl, "wb")
    except OSError as error:
        sys.stderr.write("charcell.dask: cannot write the records: %s\n" % error)
        return CANNOT_FINISH
    try:
        with contextlib.nullcontext() if out is sys.stdout.buffer else out:
            with distributed.Client(args.scheduler, timeout=10) as client:
                _run(client, args, pictures, out, progress)
    except KeyboardInterrupt:
        sys.stderr.write("\ncharcell.dask: stopped; %d records written\n" % progress.done)
        return INTERRUPTED
    except _OutputFailed as error:
        sys.stderr.write("charcell.dask: cannot write the records: %s\n" % error)
        return CANNOT_FINISH
    except Exception as error:  # the cluster's own failures: a lost scheduler, a cancelled task
        sys.stderr.write("charcell.dask: the run could not finish: %s: %s\n" % (type(error).__name__, error))
        return CANNOT_FINISH
    progress.finish()
    # As the batch: 1 when any picture failed.
    return 1 if progress.failed else 0


if __name__ == "__main__":
    sys.exit(main())
