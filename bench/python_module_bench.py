#!/usr/bin/env python3
"""Times the Python module against what its users would otherwise run, over
the batch benchmark's 2000 pictures of 160 x 240 (default road, page cache
warm, median of five runs of each):

- charcell.measure_many over the 2000 files against charcell-cli batch
  writing their JSON lines (target: at most 1.2 times the batch's time);
- charcell.measure called in a Python loop against a careful OpenCV-Python
  user's road of the same steps in a loop (bench/opencv_peer.py: read,
  bilinear resize to 46 x 90, grey levels, Otsu's threshold, column, row and
  centre counts, area, and the outer contour's chain code turned into
  directions by one NumPy lookup; target: at least 2 times faster).

OpenCV-Python is optional (Debian's python3-opencv); without it the second
comparison prints the module's time alone. Run from the project folder after
building, with Debian's Python:
    /usr/bin/python3 bench/python_module_bench.py [build-folder]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_characters  # noqa: E402
import opencv_peer  # noqa: E402

COUNT = 2000
LOOPED = 500  # pictures measured one call at a time
RUNS = 5


def median_time(run):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    sys.path.insert(0, os.path.join(build, "python"))
    import charcell

    cli = os.path.join(build, "charcell-cli")
    data = os.environ.get("BATCH_BENCH_DATA", "/tmp/charcell-bench-characters")
    sys.argv = ["make_characters", data, str(COUNT)]
    make_characters.main()
    files = sorted(os.path.join(data, f) for f in os.listdir(data) if f.endswith(".bmp"))[:COUNT]
    subprocess.run(["cat"] + files, check=True, stdout=subprocess.DEVNULL)  # warm the page cache

    with tempfile.TemporaryDirectory() as out:
        batch = [cli, "batch", "--jsonl", os.path.join(out, "feats.jsonl")] + files
        batch_time = median_time(lambda: subprocess.run(batch, check=True, stderr=subprocess.DEVNULL))
    many_time = median_time(lambda: charcell.measure_many(files))
    looped = files[:LOOPED]
    loop_time = median_time(lambda: [charcell.measure(f) for f in looped]) / LOOPED

    print(f"pictures:              {len(files)} of 160 x 240, {os.cpu_count()} cores, load {os.getloadavg()[0]:.1f}")
    print(f"charcell-cli batch:    {batch_time:.3f} s")
    print(f"measure_many:          {many_time:.3f} s (ratio to the batch {many_time / batch_time:.2f})")
    print(f"measure in a loop:     {loop_time * 1e3:.3f} ms a character")
    if opencv_peer.cv2 is None:
        print("OpenCV road:           not measured (python3-opencv is not installed)")
        return
    opencv_time = median_time(lambda: opencv_peer.measure_files(looped)) / LOOPED
    print(f"OpenCV road:           {opencv_time * 1e3:.3f} ms a character "
          f"(measure is {opencv_time / loop_time:.1f} times faster)")


if __name__ == "__main__":
    main()
