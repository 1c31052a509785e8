#!/usr/bin/env python3
"""Times the batch of two builds in turn on the same inputs (the 2000 BMP
pictures of 160 x 240 of the batch benchmark, and a GNT file of 20,000
samples of 40 to 130 pixels a side), medians of seven alternating runs, and
checks that both wrote the very same JSON lines: a speed-up that changes a
byte of a record is a fault. Run from the project folder, with Debian's
Python, after building both (e.g. an older commit in a worktree of its own):
    /usr/bin/python3 bench/compare_builds.py OLD-BUILD NEW-BUILD
Exit status 1 when the records differ.
"""
import filecmp
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_characters  # noqa: E402
import make_gnt  # noqa: E402

ROUNDS = 7
JOBS = 2


def timed(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def main():
    old, new = (os.path.join(build, "charcell-cli") for build in sys.argv[1:3])
    pictures = os.environ.get("BATCH_BENCH_DATA", "/tmp/charcell-bench-characters")
    sys.argv = ["make_characters", pictures, "2000"]
    make_characters.main()
    differ = False
    with tempfile.TemporaryDirectory(prefix="charcell-compare-") as folder:
        gnt = os.path.join(folder, "writer.gnt")
        make_gnt.write(gnt, 20000)
        print(f"{os.cpu_count()} cores, {JOBS} workers, median of {ROUNDS} alternating runs, "
              f"load {os.getloadavg()[0]:.1f} at the start")
        for name, inputs in (("2000 BMP files of 160 x 240", [pictures]), ("a GNT file of 20,000 samples", [gnt])):
            outputs = [os.path.join(folder, f"{side}.jsonl") for side in ("old", "new")]
            commands = [[cli, "batch", "--jobs", str(JOBS), "--jsonl", out] + inputs
                        for cli, out in zip((old, new), outputs)]
            times = ([], [])
            timed(commands[0])  # warms the page cache
            for _ in range(ROUNDS):
                for side in (0, 1):
                    times[side].append(timed(commands[side]))
            same = filecmp.cmp(*outputs, shallow=False)
            differ |= not same
            old_time, new_time = (statistics.median(t) for t in times)
            print(f"{name}: old {old_time:.3f} s, new {new_time:.3f} s, new/old {new_time / old_time:.2f}; "
                  f"records {'identical' if same else 'DIFFER'}")
        print(f"load {os.getloadavg()[0]:.1f} at the end")
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()
