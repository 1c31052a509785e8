#!/usr/bin/env python3
"""python3 -m charcell.dask on a scheduler and two workers of this machine
(one thread each; the engine's own threads below them) against
charcell-cli batch, over one GNT file of small samples and one of 40 to 130
pixels a side: samples a second of each, and the client's peak memory. Run
from the project folder after building, with Debian's Python:
    PYTHONPATH=build/python /usr/bin/python3 bench/cluster_vs_batch.py [build-folder]
"""
import os
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_gnt  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
PEAK = ("import resource, subprocess, sys; subprocess.run(sys.argv[1:], check=True);"
        "print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024)")


def timed(command, cwd):
    start = time.perf_counter()
    run = subprocess.run(command, capture_output=True, text=True, cwd=cwd, check=True)
    return time.perf_counter() - start, run.stdout.strip()


with tempfile.TemporaryDirectory() as folder, socket.socket() as probe:
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    address = "tcp://127.0.0.1:%d" % port
    cluster = [subprocess.Popen([sys.executable, "-m", "distributed.cli.dask_scheduler", "--host", "127.0.0.1",
                                 "--port", str(port), "--no-dashboard"], stderr=subprocess.DEVNULL, cwd=folder)]
    cluster += [subprocess.Popen([sys.executable, "-m", "distributed.cli.dask_worker", address, "--nthreads", "1",
                                  "--no-dashboard"], stderr=subprocess.DEVNULL, cwd=folder) for _ in range(2)]
    try:
        import distributed
        with distributed.Client(address, timeout=30) as client:
            client.wait_for_workers(2, timeout=60)
        for count, small in [(200000, True), (20000, False)]:
            gnt = os.path.join(folder, "bench.gnt")
            make_gnt.write(gnt, count, small)
            batch, _ = timed([os.path.join(BUILD, "charcell-cli"), "batch", "--jsonl", "batch.jsonl", gnt], folder)
            dask, peak = timed([sys.executable, "-c", PEAK, sys.executable, "-m", "charcell.dask", "--scheduler",
                                address, "--jsonl", "dask.jsonl", gnt], folder)
            same = open(os.path.join(folder, "batch.jsonl"), "rb").read() == open(os.path.join(folder, "dask.jsonl"),
                                                                                  "rb").read()
            print("%d %s samples: batch %.0f/s, cluster %.0f/s (%.2f times the batch's rate), client peak %s MB, "
                  "same bytes: %s" % (count, "small" if small else "40-130 px", count / batch, count / dask,
                                       batch / dask, peak, same))
    finally:
        for process in cluster:
            process.kill()
            process.wait()
