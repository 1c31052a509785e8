"""Measure characters on a Dask cluster, as ``charcell-cli batch`` does on one machine.

    python3 -m charcell.dask --scheduler HOST:8786 --jsonl OUT INPUT...

lists the pictures of the inputs (files, folders searched in name order, ``-``
for a list of paths on standard input) as the batch does, measures them on
the cluster's workers and writes the batch's JSON lines, in the batch's order,
as the tasks that hold them finish. Paths are made absolute on the machine
that lists them, so every worker must read them at the same place (a shared
folder mounted alike on all); the records keep the paths as given.

Pictures go to the workers --partition-size a task. A container (GNT, IDX,
ETL, tar) is read through once here, passing over its pictures, and cut into
ranges of --samples-per-task samples, a task each, so that one big file is
shared among all the workers: a worker reads its range from the range's
first sample on (a gzipped IDX file is inflated up to there; a tar shard is
read from its front, its earlier pictures passed over undecoded).

--features, --normalise and --size ask for the gradient feature beside the
design's counts, as the batch's options of those names do (the records'
``gradient``).

--resume continues a stopped run's --jsonl file as charcell-cli batch
--resume does: a torn last line is cut off, the whole records are kept (the
file is refused, exit status 3, when they are not this run's) and the rest
are measured and added, ending with the bytes of a run never stopped.

Exit status: 0 when every picture was measured, 1 when any failed or a folder
named held no pictures or samples, 2 for a usage error, 3 when the run could not finish (the scheduler went away, the
output could not be written), 130 when stopped by Ctrl-C, 141 (quietly, as
the batch) when the reader of standard output has gone.

From Python, ``measure_bag(paths)`` gives a Dask bag of record dicts.
"""

import argparse
import asyncio
import collections
import contextlib
import errno
import logging
import os
import signal
import sys
import time

import dask.bag

import charcell
from charcell import DEFAULT_ROAD, _engine
from charcell._engine import DEFAULT_SQUARE_SIZE

CANNOT_FINISH = 3
CLOSED_PIPE = 141
INTERRUPTED = 130
# Half a second to a second of one core's work on small samples
# (bench/cluster_vs_batch.py): enough to hide a task's own cost, few enough
# that the last tasks of a run do not keep the other workers waiting.
SAMPLES_PER_TASK = 2000


def _measure_partition(paths, road, allow_grey, features):
    return charcell.measure_many(list(paths), road, allow_grey=allow_grey, **features)


def measure_bag(paths, road=DEFAULT_ROAD, partition_size=100, allow_grey=False, kind="design", normalise="moment",
                size=DEFAULT_SQUARE_SIZE):
    """Return a Dask bag of the records of the pictures at paths, in their order.

    Each partition of partition_size paths is measured by measure_many on one
    worker; a picture that fails gives {"path": ..., "error": ...}. The road,
    kind, normalise and size (as measure_many takes them) are checked here,
    before anything is sent to the cluster. Relative paths are read from each
    worker's own working folder.
    """
    features = {"kind": kind, "normalise": normalise, "size": size}
    charcell.measure_many([], road, allow_grey=allow_grey, **features)  # a bad road or feature raises ValueError now
    bag = dask.bag.from_sequence(list(paths), partition_size=max(1, partition_size))
    return bag.map_partitions(_measure_partition, road, allow_grey, features)


def _read_at(path):
    """Where a worker reads a file the client names: the client's folder
    joined to the path as it was given, the text left as it is, so that
    ``sub/../x.gnt`` goes through ``sub`` as the system goes, a link
    included."""
    return path if os.path.isabs(path) else os.path.join(os.getcwd(), path)


def _measure_parts(parts, road, allow_grey, features):
    """The batch's JSON lines of one task's parts, (path, read_at, range)
    each, recorded under the paths as given, with the features a dict of
    kind, normalise and size asks for: (lines, records, failed)."""
    return _engine._measure_parts(parts, road, allow_grey, **features)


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


class _QuietAbandonedTimeouts(logging.Filter):
    """Leaves out asyncio's report of a timed-out future nobody waited for:
    on a busy machine the client's network layer times out a connection
    attempt it has already given up on, and the report, made when the future
    is collected, would be the one line on standard error of a clean run.
    The run's own failures are reported by the run."""

    def filter(self, record):
        raised = record.exc_info[1] if record.exc_info else None
        return not (record.getMessage().startswith("Future exception was never retrieved")
                    and isinstance(raised, asyncio.TimeoutError))


class _OutputFailed(Exception):
    """A write of the records that did not go through."""


class _NotContinued(Exception):
    """A --resume whose JSON lines file is not of this run."""


def _records_of(plan):
    """How many records the planned run gives: one a picture or failure, a
    container's items each."""
    return sum(1 if ranges is None else (ranges[-1][1] if ranges else 0) for _, _, ranges in plan)


def _tasks(plan, partition_size, skip):
    """The run's tasks in the batch's order, the first `skip` records left
    out: ("parts", [(path, read_at, range), ...]) for up to partition_size
    pictures or one range of a container's items, ("failed", path, error)
    for an input that could not even be listed."""
    chunk = []
    for path, error, ranges in plan:
        if ranges is None:  # a picture, or a failure: one record
            if skip:
                skip -= 1
                continue
            if error is not None:
                if chunk:
                    yield ("parts", chunk)
                    chunk = []
                yield ("failed", path, error)
                continue
            chunk.append((path, _read_at(path), None))
            if len(chunk) == partition_size:
                yield ("parts", chunk)
                chunk = []
            continue
        if chunk:
            yield ("parts", chunk)
            chunk = []
        for start, stop, first, offset in ranges:
            passed = min(skip, stop - start)
            skip -= passed
            if start + passed < stop:
                yield ("parts", [(path, _read_at(path), (start + passed, stop, first, offset))])
    if chunk:
        yield ("parts", chunk)


class _RecordsMissing(Exception):
    """A task that gave other than one record a picture and a sample."""


def _check_records(parts, records):
    """Raises _RecordsMissing unless a task's parts gave their records, one a
    picture and one a sample of a range, before any is written."""
    expected = sum(1 if samples is None else samples[1] - samples[0] for _, _, samples in parts)
    if records != expected:
        path, _, samples = parts[0]
        what = path if samples is None else "samples %d to %d of %s" % (samples[0], samples[1] - 1, path)
        raise _RecordsMissing("the workers gave %d records for %s (%d listed): a file changed or went away "
                              "during the run" % (records, what if len(parts) == 1 else what + " and on", expected))


def _run(client, args, plan, out, progress, skip):
    """Submits the tasks, at most a few a worker in flight, and writes their
    lines in input order as they come back."""
    window = max(2, 4 * len(client.scheduler_info()["workers"]))
    in_flight = collections.deque()
    tasks = _tasks(plan, args.partition_size, skip)

    def submit():
        for task in tasks:
            future = None
            if task[0] == "parts":
                future = client.submit(_measure_parts, task[1], args.road, args.allow_grey, _features(args), pure=False,
                                       retries=3)
            in_flight.append((task, future))
            if len(in_flight) >= window:
                return

    submit()
    while in_flight:
        task, future = in_flight.popleft()
        if future is None:
            _, path, error = task
            lines, records, failed = _engine._json_line({"path": path, "error": error}), 1, 1
        else:
            lines, records, failed = future.result()
            _check_records(task[1], records)
        try:
            out.write(lines)
            out.flush()
        except OSError as error:
            raise _OutputFailed(error) from error
        progress.add(records, failed)
        submit()


def _check_output_place(path):
    """Raises _OutputFailed, before anything is asked of the cluster, when the
    records could not be written at path; the file itself is left as it is."""
    try:
        if os.path.exists(path):
            os.close(os.open(path, os.O_WRONLY | os.O_APPEND))
        elif not os.access(os.path.dirname(path) or ".", os.W_OK):
            raise OSError(errno.ENOENT if not os.path.isdir(os.path.dirname(path) or ".") else errno.EACCES,
                          "cannot create a file there", path)
    except OSError as error:
        raise _OutputFailed(error) from error


def _open_output(path, resume):
    try:
        return open(path, "ab" if resume else "wb")
    except OSError as error:
        raise _OutputFailed(error) from error


class _WorkersLack(Exception):
    """Workers that cannot import the module the tasks run in."""


# What each worker is asked, as an expression for the built-in eval, which a
# worker can take without this module: it imports the engine, so a worker
# whose Python cannot (not on its path, another interpreter) says so.
_IMPORT_PROBE = "__import__('charcell._engine') and None"


def _check_workers(client):
    """Raises _WorkersLack, before anything is written, naming each worker that
    cannot import charcell and how to mend it."""
    answers = client.run(eval, _IMPORT_PROBE, on_error="return")
    lacking = {worker: answer for worker, answer in answers.items() if isinstance(answer, BaseException)}
    if not lacking:
        return
    here = os.path.dirname(os.path.dirname(os.path.abspath(charcell.__file__)))
    lines = ["the worker at %s cannot import charcell: %s: %s" % (worker, type(error).__name__, error)
             for worker, error in sorted(lacking.items())]
    lines.append("start each worker with the module on its path (PYTHONPATH=%s dask worker SCHEDULER), "
                 "or install it into the worker's Python (pip install --no-build-isolation on the project "
                 "folder)" % here)
    raise _WorkersLack("\n".join(lines))


def _features(args):
    """The features the run asks for, as the engine's calls take them."""
    return {"kind": args.features, "normalise": args.normalise, "size": args.size}


def _resumed(args, listed):
    """(records, failed) that a stopped run left in --jsonl, as the batch's
    --resume counts them; the file's torn last line is cut off."""
    try:
        return _engine._recorded(args.jsonl, args.inputs, args.road, allow_grey=args.allow_grey, list=listed,
                                 null=args.null, **_features(args))
    except OSError as error:
        raise _NotContinued(error) from error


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
    parser.add_argument("--features", default=charcell.FEATURE_KINDS[0], metavar="KIND",
                        help="the features of each record: %s (default %%(default)s)" % "|".join(charcell.FEATURE_KINDS))
    parser.add_argument("--normalise", default=charcell.NORMALISATIONS[0], metavar="HOW",
                        help="how the gradient's square is normalised: %s (default %%(default)s)"
                        % "|".join(charcell.NORMALISATIONS))
    parser.add_argument("--size", type=int, default=DEFAULT_SQUARE_SIZE, metavar="L",
                        help="the side of the gradient's square, in pixels (default %(default)s)")
    parser.add_argument("--partition-size", type=int, default=100, help="pictures a task, default %(default)s")
    parser.add_argument("--samples-per-task", type=int, default=SAMPLES_PER_TASK,
                        help="a container's samples a task, default %(default)s")
    parser.add_argument("--resume", action="store_true",
                        help="continue a stopped run: keep the whole records of --jsonl FILE and measure the rest")
    parser.add_argument("-0", "--null", action="store_true", help="the list on standard input ends paths with NUL")
    parser.add_argument("inputs", nargs="+", metavar="INPUT",
                        help="a picture file, a container of samples (GNT, IDX, ETL, tar), a folder, or - for a list")
    args = parser.parse_args(argv)
    if args.partition_size < 1:
        parser.error("--partition-size must be at least 1")
    if args.samples_per_task < 1:
        parser.error("--samples-per-task must be at least 1")
    if args.resume and args.jsonl == "-":
        parser.error("--resume needs --jsonl FILE, not standard output")
    try:
        _engine._measure_parts([], args.road, args.allow_grey, **_features(args))  # the road and the features
    except ValueError as error:
        parser.error(str(error))

    # The list "-" names, read once and walked as the batch walks it.
    listed = sys.stdin.buffer.read() if "-" in args.inputs else None
    if args.jsonl != "-":
        # As the batch: records named as a picture of an input folder would be
        # measured as one of the run's pictures.
        try:
            _engine._check_output("--jsonl", args.jsonl, args.inputs)
        except ValueError as error:
            parser.error(str(error))
    plan, nothing_found = _engine._plan(args.inputs, args.samples_per_task, list=listed, null=args.null)
    for message in nothing_found:
        sys.stderr.write("charcell.dask: %s\n" % message)
    if nothing_found and not plan:
        return 1  # as the batch: nothing to measure, and nothing asked of the cluster

    import distributed

    logging.getLogger("asyncio").addFilter(_QuietAbandonedTimeouts())
    progress = _Progress(_records_of(plan), sys.stderr.isatty())
    try:
        if args.jsonl != "-":
            _check_output_place(args.jsonl)
        # Connected first: a run that cannot start leaves an existing output as it was.
        with distributed.Client(args.scheduler, timeout=10) as client:
            _check_workers(client)
            skip = 0
            if args.resume:
                skip, failed = _resumed(args, listed)
                progress.add(skip, failed)
            out = sys.stdout.buffer if args.jsonl == "-" else _open_output(args.jsonl, args.resume)
            with contextlib.nullcontext() if out is sys.stdout.buffer else out:
                _run(client, args, plan, out, progress, skip)
    except (_NotContinued, _WorkersLack) as error:
        sys.stderr.write("charcell.dask: %s\n" % error)
        return CANNOT_FINISH
    except KeyboardInterrupt:
        # As the batch: where to go on from, when the records are in a file.
        resume = "; run the same command with --resume to continue" if args.jsonl != "-" else ""
        sys.stderr.write("\ncharcell.dask: stopped; %d records written%s\n" % (progress.done, resume))
        return INTERRUPTED
    except _OutputFailed as error:
        if isinstance(error.__cause__, BrokenPipeError):
            # The reader has gone (| head): end as the batch does, quietly, by
            # the broken pipe's own signal (status 141 to a shell).
            sys.stdout.flush = lambda: None  # nothing more can reach the reader
            signal.signal(signal.SIGPIPE, signal.SIG_DFL)
            os.kill(os.getpid(), signal.SIGPIPE)
            return CLOSED_PIPE
        sys.stderr.write("charcell.dask: cannot write the records: %s\n" % error)
        return CANNOT_FINISH
    except Exception as error:  # the cluster's own failures: a lost scheduler, a cancelled task
        sys.stderr.write("charcell.dask: the run could not finish: %s: %s\n" % (type(error).__name__, error))
        return CANNOT_FINISH
    progress.finish()
    # As the batch: 1 when any picture failed or a folder held nothing.
    return 1 if progress.failed or nothing_found else 0


if __name__ == "__main__":
    sys.exit(main())
