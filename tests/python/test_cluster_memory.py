"""The client of python3 -m charcell.dask holds the ranges of a container,
never its samples or records: its peak memory over a GNT file of 200,000
samples is that over one of 20,000."""
import subprocess
import sys

from conftest import write_gnt

# The client's peak resident size, read by a parent process of its own so
# that nothing of the test's own process counts.
PEAK = """import resource, subprocess, sys
status = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL).returncode
print(status, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
"""

# Dask's own bookkeeping of a run of tasks varies by a few megabytes; a client
# that kept a record, or even an offset, of each sample would grow by tens of
# megabytes more between the two runs.
MARGIN_KB = 12 * 1024


def client_peak(cluster, gnt, out, cwd):
    run = subprocess.run([sys.executable, "-c", PEAK, sys.executable, "-m", "charcell.dask", "--scheduler", cluster,
                          "--jsonl", str(out), "--samples-per-task", "5000", "--road", "normalise threshold 128",
                          str(gnt)], capture_output=True, timeout=240, cwd=cwd)
    status, peak_kb = run.stdout.split()
    assert status == b"0", run.stderr
    return int(peak_kb)


def test_the_client_memory_does_not_grow_with_the_samples(cluster, tmp_path):
    peaks = {}
    for count in (20000, 200000):
        gnt, out = tmp_path / ("%d.gnt" % count), tmp_path / ("%d.jsonl" % count)
        write_gnt(gnt, count)
        peaks[count] = client_peak(cluster, gnt, out, str(tmp_path))
        with open(out, "rb") as records:
            written = sum(1 for _ in records)
        assert written == count
        gnt.unlink()
        out.unlink()
    assert peaks[200000] < peaks[20000] + MARGIN_KB, peaks
