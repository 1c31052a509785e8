#!/usr/bin/env python3
"""Times the batch over 2000 character pictures of 160 x 240 against the read
floor (read-floor: opens and reads the same files on as many threads, and
nothing else) and against a careful OpenCV-Python user's road of the same
steps on as many processes (bench/opencv_peer.py), the three taking turns in
one run so that all meet the same machine, and prints the ratios. With --memory it also prints the batch's peak
memory for 1000 and for 50,000 pictures, from a folder and from a list on
standard input (flat memory means they are about equal).

Run from the project folder after building the benchmarks:
    python3 bench/batch_vs_read_floor.py [build-folder] [--memory]
"""
import contextlib
import multiprocessing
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
ROUNDS = 7
JOBS = 2


def timed(command, **kwargs):
    start = time.perf_counter()
    subprocess.run(command, check=True, **kwargs)
    return time.perf_counter() - start


def timed_peer(pool, files, out_path):
    start = time.perf_counter()
    with open(out_path, "w") as out:
        opencv_peer.run_pool(pool, opencv_peer.measure_files, opencv_peer.chunks(files, 100), out)
    return time.perf_counter() - start


def peak_kib(command, stdin_text=None):
    """Peak resident memory of one run, read from the child's own rusage."""
    code = "import resource,subprocess,sys;subprocess.run(sys.argv[1:],check=True,stdin=sys.stdin," \
           "stdout=subprocess.DEVNULL,stderr=subprocess.DEVNULL);" \
           "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)"
    return int(subprocess.run([sys.executable, "-c", code] + command, check=True, input=stdin_text,
                              capture_output=True, text=True).stdout)


def linked_folder(files, count):
    """A folder of count links to the given files, taken round and round."""
    folder = tempfile.mkdtemp(prefix="charcell-bench-links-")
    for i in range(count):
        os.symlink(files[i % len(files)], os.path.join(folder, f"{i:06d}.bmp"))
    return folder


def memory(cli, files):
    for count in (1000, 50000):
        folder = linked_folder(files, count)
        names = "".join(os.path.join(folder, f) + "\n" for f in sorted(os.listdir(folder)))
        with tempfile.TemporaryDirectory() as out:
            jsonl = os.path.join(out, "feats.jsonl")
            walked = peak_kib([cli, "batch", "--jobs", str(JOBS), "--jsonl", jsonl, folder])
            listed = peak_kib([cli, "batch", "--jobs", str(JOBS), "--jsonl", jsonl, "-"], names)
        subprocess.run(["rm", "-rf", folder], check=True)
        print(f"peak memory, {count:>6} pictures: {walked / 1024:.1f} MB from a folder, "
              f"{listed / 1024:.1f} MB from a list")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    with_memory = "--memory" in sys.argv[1:]
    build = args[0] if args else "build"
    cli = os.path.join(build, "charcell-cli")
    floor = os.path.join(build, "read-floor")
    data = os.environ.get("BATCH_BENCH_DATA", "/tmp/charcell-bench-characters")
    sys.argv = ["make_characters", data, str(COUNT)]
    make_characters.main()
    files = sorted(os.path.join(data, f) for f in os.listdir(data) if f.endswith(".bmp"))[:COUNT]
    names = "".join(f + "\n" for f in files)

    batch_times, floor_times, peer_times = [], [], []
    with tempfile.TemporaryDirectory() as out, \
            multiprocessing.Pool(JOBS) if opencv_peer.cv2 else contextlib.nullcontext() as pool:
        jsonl = os.path.join(out, "feats.jsonl")
        batch = [cli, "batch", "--jobs", str(JOBS), "--jsonl", jsonl, data]
        read = [floor, str(JOBS)]
        timed(read, input=names, text=True, stdout=subprocess.DEVNULL)  # warm the page cache
        for _ in range(ROUNDS):
            batch_times.append(timed(batch, stderr=subprocess.DEVNULL))
            floor_times.append(timed(read, input=names, text=True, stdout=subprocess.DEVNULL))
            if pool:
                peer_times.append(timed_peer(pool, files, os.path.join(out, "peer.txt")))
        with open(jsonl) as f:
            lines = sum(1 for _ in f)

    batch_time = statistics.median(batch_times)
    floor_time = statistics.median(floor_times)
    print(f"pictures:              {lines} of 160 x 240, {JOBS} workers, {os.cpu_count()} cores, "
          f"median of {ROUNDS} alternating runs, load {os.getloadavg()[0]:.1f}")
    print(f"read floor:            {floor_time:.3f} s ({COUNT / floor_time:.0f} files/s)")
    print(f"batch:                 {batch_time:.3f} s ({lines / batch_time:.0f} pictures/s)")
    print(f"ratio batch/floor:     {batch_time / floor_time:.2f} (target: at most 2)")
    if peer_times:
        peer_time = statistics.median(peer_times)
        print(f"OpenCV peer, {JOBS} procs: {peer_time:.3f} s ({COUNT / peer_time:.0f} pictures/s)")
        print(f"ratio peer/batch:      {peer_time / batch_time:.2f} (target: at least 2.5)")
    else:
        print("OpenCV peer:           not measured (apt-get install python3-opencv)")
    if with_memory:
        memory(cli, files)


if __name__ == "__main__":
    main()
