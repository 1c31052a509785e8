#!/usr/bin/env python3
"""charcell.features against charcell.measure_many over one GNT file of
20,000 samples of 40 to 130 pixels a side (target: features at most 1.1
times measure_many's time), and the peak memory of each over 200,000 small
samples, each in a fresh interpreter. Run from the project folder after
building, with Debian's Python:
    PYTHONPATH=build/python /usr/bin/python3 bench/features_vs_measure_many.py
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_gnt  # noqa: E402

import charcell  # noqa: E402

PEAK = ("import resource, charcell; charcell.%s([%r]); "
        "print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss // 1024)")

with tempfile.TemporaryDirectory() as folder:
    gnt = os.path.join(folder, "bench.gnt")
    make_gnt.write(gnt, 20000)
    times = {}
    for name in ("measure_many", "features") * 3:
        start = time.perf_counter()
        getattr(charcell, name)([gnt])
        times.setdefault(name, []).append(time.perf_counter() - start)
    many, features = statistics.median(times["measure_many"]), statistics.median(times["features"])
    print("20,000 samples: measure_many %.2f s, features %.2f s: %.2f times" % (many, features, features / many))
    make_gnt.write(gnt, 200000, small=True)
    for name in ("measure_many", "features"):
        peak = subprocess.run([sys.executable, "-c", PEAK % (name, gnt)], capture_output=True, text=True, check=True)
        print("200,000 small samples: %s peaks at %s MB" % (name, peak.stdout.strip()))
