"""python3 -m charcell.dask on a real cluster: a scheduler and two workers,
each its own process as on its own machine, give the batch's JSON lines byte
for byte."""
import os
import socket
import subprocess
import sys

import pytest

import pictures
from conftest import batch_lines

# No process of the cluster may outlive a stuck test by long.
LIFETIME = 120


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start(args, folder, name):
    log = open(os.path.join(folder, name + ".log"), "wb")
    return subprocess.Popen(["timeout", "-s", "KILL", str(LIFETIME), sys.executable, "-m"] + args,
                            stdout=log, stderr=subprocess.STDOUT, cwd=folder, start_new_session=True)


@pytest.fixture
def cluster(tmp_path):
    import distributed

    address = "tcp://127.0.0.1:%d" % free_port()
    processes = [start(["distributed.cli.dask_scheduler", "--host", "127.0.0.1", "--port", address.rsplit(":", 1)[1],
                        "--no-dashboard"], str(tmp_path), "scheduler")]
    try:
        # Each worker runs in a folder of its own, as on its own machine.
        for i in range(2):
            home = tmp_path / ("worker%d" % i)
            home.mkdir()
            processes.append(start(["distributed.cli.dask_worker", address, "--nworkers", "1", "--nthreads", "1",
                                    "--no-dashboard", "--death-timeout", "30", "--local-directory", str(home)],
                                   str(home), "worker%d" % i))
        with distributed.Client(address, timeout=30) as client:
            client.wait_for_workers(2, timeout=60)
            assert len(client.scheduler_info()["workers"]) == 2
        yield address
    finally:
        for process in processes:
            os.killpg(process.pid, 9)
            process.wait()


def test_the_cluster_writes_the_batch_lines(cluster, tmp_path):
    folder = tmp_path / "pictures"
    pictures.write_pictures(str(folder / "a"), 200, "bmp", 40, 60)
    listed = pictures.write_pictures(str(folder / "b"), 100, "png", 30, 48)
    (folder / "a" / "broken.bmp").write_bytes(b"BM cut short")
    inputs = [str(folder), listed[3], str(tmp_path / "missing.bmp"), "relative.bmp"]
    expected, status = batch_lines(inputs, "normalise threshold otsu thin")
    assert expected.count(b"\n") == 200 + 100 + 1 + 2 and status == 1

    out = tmp_path / "out.jsonl"
    run = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", cluster, "--jsonl", str(out),
                          "--road", "normalise threshold otsu thin", "--partition-size", "37"] + inputs,
                         capture_output=True, timeout=90, cwd=str(tmp_path))
    assert run.returncode == status, run.stderr
    assert out.read_bytes() == expected
    # As the batch: a summary line when a picture failed, and nothing else.
    assert run.stderr.decode().splitlines()[-1].startswith("303 pictures, 3 failed, "), run.stderr

    to_stdout = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", cluster, "--jsonl", "-",
                                listed[0], listed[1]], capture_output=True, timeout=60, cwd=str(tmp_path))
    assert to_stdout.returncode == 0 and to_stdout.stderr == b""
    assert to_stdout.stdout == batch_lines(listed[:2])[0]


def test_relative_inputs_are_read_where_they_were_listed(cluster, tmp_path):
    # The command runs in a folder no worker runs in; the records keep the
    # paths as given, byte for byte the batch's run from the same folder.
    work = tmp_path / "elsewhere"
    pictures.write_pictures(str(work / "set"), 30, "bmp", 40, 60)
    expected, status = batch_lines(["set"], cwd=str(work))
    assert status == 0 and expected.count(b"\n") == 30
    run = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", cluster, "--jsonl", "out.jsonl",
                          "--partition-size", "7", "set"], capture_output=True, timeout=90, cwd=str(work))
    assert run.returncode == 0, run.stderr
    assert (work / "out.jsonl").read_bytes() == expected

    # A list on standard input, as the batch reads it.
    listed = b"".join(b"set/" + name.encode() + b"\n" for name in sorted(os.listdir(work / "set"))[:9])
    run = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", cluster, "--jsonl", "-", "-"],
                         input=listed, capture_output=True, timeout=90, cwd=str(work))
    assert run.returncode == 0, run.stderr
    assert run.stdout == b"".join(expected.splitlines(keepends=True)[:9])


def test_a_bad_road_is_refused_before_the_cluster_is_asked(tmp_path):
    run = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", "tcp://127.0.0.1:9", "--jsonl", "-",
                          "--road", "normalise sharpen", "x.bmp"], capture_output=True, timeout=60)
    assert run.returncode == 2
    assert b"the road takes only picture commands, not: sharpen" in run.stderr


def test_containers_give_the_batch_lines_on_the_cluster(cluster, tmp_path):
    # A container's samples come back from the worker that read it, in order,
    # between the pictures around it.
    data = tmp_path / "data"
    subprocess.run([sys.executable, os.path.join(os.environ["CHARCELL_SOURCE"], "tests", "support", "containers.py"),
                    str(data)], check=True)
    inputs = ["data/casia", "data/mnist", "data/expected/casia", "data/tar"]
    expected, status = batch_lines(inputs, cwd=str(tmp_path))
    assert status == 0 and expected.count(b'"index":') > 10
    run = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", cluster, "--jsonl", "-",
                          "--partition-size", "2"] + inputs, capture_output=True, timeout=90, cwd=str(tmp_path))
    assert run.returncode == 0, run.stderr
    assert run.stdout == expected


def test_a_run_that_cannot_finish_says_why_in_one_line(tmp_path):
    listed = pictures.write_pictures(str(tmp_path / "set"), 3, "bmp", 40, 60)
    out = tmp_path / "out.jsonl"
    run = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", "tcp://127.0.0.1:9", "--jsonl",
                          str(out)] + listed, capture_output=True, timeout=60)
    assert run.returncode == 3
    lines = run.stderr.decode().splitlines()
    assert len(lines) == 1 and lines[0].startswith("charcell.dask: the run could not finish: "), run.stderr
    full = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", "tcp://127.0.0.1:9", "--jsonl",
                           str(tmp_path / "no-such-folder" / "out.jsonl")] + listed, capture_output=True, timeout=60)
    assert full.returncode == 3 and full.stderr.decode().startswith("charcell.dask: cannot write the records: ")
