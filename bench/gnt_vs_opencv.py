#!/usr/bin/env python3
"""Times the batch over one GNT file of 20,000 handwriting-like samples, 40
to 130 pixels a side, on the default road, against a careful NumPy and
OpenCV-Python user's road of the same steps on as many processes as the
batch has workers (bench/opencv_peer.py: the file mapped, its headers walked
once, ranges of samples to a pool), the two alternating in one run; then the
batch's peak memory over that file and over one ten times as long (flat
memory means they are about equal; target: under 64 MB at any size).

Run from the project folder after building, with Debian's Python (NumPy and
python3-opencv):
    /usr/bin/python3 bench/gnt_vs_opencv.py [build-folder]
"""
import multiprocessing
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_gnt  # noqa: E402
import opencv_peer  # noqa: E402

COUNT = 20000
ROUNDS = 5
JOBS = 2
LONGER = 10  # the memory run's file holds the samples this many times


def timed(run):
    start = time.perf_counter()
    run()
    return time.perf_counter() - start


def peer(pool, gnt, out_path):
    samples = opencv_peer.gnt_offsets(gnt)
    with open(out_path, "w") as out:
        opencv_peer.run_pool(pool, opencv_peer.measure_gnt_range,
                             [(gnt, part) for part in opencv_peer.chunks(samples, 500)], out)


def peak_mib(command):
    code = "import resource,subprocess,sys;subprocess.run(sys.argv[1:],check=True,stdout=subprocess.DEVNULL," \
           "stderr=subprocess.DEVNULL);print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)"
    return int(subprocess.run([sys.executable, "-c", code] + command, check=True, capture_output=True,
                              text=True).stdout) / 1024


def main():
    if opencv_peer.cv2 is None:
        sys.exit("gnt_vs_opencv: needs OpenCV-Python (apt-get install python3-opencv)")
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    cli = os.path.join(build, "charcell-cli")
    with tempfile.TemporaryDirectory(prefix="charcell-gnt-bench-") as folder:
        gnt = os.path.join(folder, "writer.gnt")
        make_gnt.write(gnt, COUNT)
        jsonl, peer_out = os.path.join(folder, "feats.jsonl"), os.path.join(folder, "peer.txt")
        batch = [cli, "batch", "--jobs", str(JOBS), "--jsonl", jsonl, gnt]
        batch_times, peer_times = [], []
        with multiprocessing.Pool(JOBS) as pool:
            peer(pool, gnt, peer_out)  # warms the page cache and the pool
            for _ in range(ROUNDS):
                batch_times.append(timed(lambda: subprocess.run(batch, check=True, stderr=subprocess.DEVNULL)))
                peer_times.append(timed(lambda: peer(pool, gnt, peer_out)))
        with open(jsonl) as f:
            records = sum(1 for _ in f)
        with open(peer_out) as f:
            peer_records = sum(1 for _ in f)
        batch_time, peer_time = statistics.median(batch_times), statistics.median(peer_times)
        print(f"samples:               {records} (peer {peer_records}) of 40 to 130 pixels a side, "
              f"{os.path.getsize(gnt) / 2**20:.0f} MB, {JOBS} workers, {os.cpu_count()} cores, "
              f"median of {ROUNDS} alternating runs, load {os.getloadavg()[0]:.1f}")
        print(f"batch:                 {batch_time:.3f} s ({records / batch_time:.0f} samples/s)")
        print(f"NumPy + OpenCV peer:   {peer_time:.3f} s ({peer_records / peer_time:.0f} samples/s)")
        print(f"ratio peer/batch:      {peer_time / batch_time:.1f} (target: at least 4)")

        longer = os.path.join(folder, "longer.gnt")
        with open(longer, "wb") as out, open(gnt, "rb") as one:
            data = one.read()
            for _ in range(LONGER):
                out.write(data)
        for path, count in ((gnt, COUNT), (longer, COUNT * LONGER)):
            mib = peak_mib([cli, "batch", "--jobs", str(JOBS), "--jsonl", jsonl, path])
            print(f"peak memory, {count:>7} samples ({os.path.getsize(path) / 2**20:5.0f} MB file): {mib:.1f} MB "
                  f"(target: under 64)")
        hwdb = 3.9e6
        print(f"HWDB1.x (3.9 million samples) at this rate: {hwdb / (records / batch_time) / 60:.1f} minutes")


if __name__ == "__main__":
    main()
