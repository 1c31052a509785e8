#!/usr/bin/env python3
"""Times the batch over 2000 character pictures of 160 x 240 against `cat`
reading the same files and prints the ratio, and the batch's peak memory for
1000 and for 2000 pictures (flat memory means the two are about equal).

Run from the project folder after building:
    python3 bench/batch_vs_cat.py [build-folder]
"""
import os

import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_characters  # noqa: E402

COUNT = 2000


def timed(command, **kwargs):
    start = time.perf_counter()
    subprocess.run(command, check=True, **kwargs)
    return time.perf_counter() - start


def peak_kib(command):
    """Peak resident memory of one run, read from the child's own rusage."""
    code = "import resource,subprocess,sys;subprocess.run(sys.argv[1:],check=True," \
           "stdout=subprocess.DEVNULL,stderr=subprocess.DEVNULL);" \
           "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)"
    return int(subprocess.run([sys.executable, "-c", code] + command, check=True,
                              capture_output=True, text=True).stdout)


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    cli = os.path.join(build, "charcell-cli")
    data = os.environ.get("BATCH_BENCH_DATA", "/tmp/charcell-bench-characters")
    sys.argv = ["make_characters", data, str(COUNT)]
    make_characters.main()
    files = sorted(os.path.join(data, f) for f in os.listdir(data) if f.endswith(".bmp"))[:COUNT]
    half = tempfile.mkdtemp()
    for f in files[: COUNT // 2]:
        os.symlink(f, os.path.join(half, os.path.basename(f)))

    with tempfile.TemporaryDirectory() as out:
        cat = ["cat"] + files
        subprocess.run(cat, check=True, stdout=subprocess.DEVNULL)  # warm the page cache
        cat_time = min(timed(cat, stdout=subprocess.DEVNULL) for _ in range(3))
        batch = [cli, "batch", "--jsonl", os.path.join(out, "feats.jsonl"), data]
        batch_time = min(timed(batch, stderr=subprocess.DEVNULL) for _ in range(3))
        with open(os.path.join(out, "feats.jsonl")) as f:
            lines = sum(1 for _ in f)
        peak_full = peak_kib(batch)
        peak_half = peak_kib([cli, "batch", "--jsonl", os.path.join(out, "half.jsonl"), half])

    print(f"pictures:          {lines} of 160 x 240, {os.cpu_count()} cores")
    print(f"cat:               {cat_time:.3f} s")
    print(f"batch:             {batch_time:.3f} s ({lines / batch_time:.0f} pictures/s)")
    print(f"ratio batch/cat:   {batch_time / cat_time:.2f}")
    print(f"peak memory:       {peak_half} KiB for {COUNT // 2}, {peak_full} KiB for {COUNT}")


if __name__ == "__main__":
    main()
