"""Pictures on disk and the batch that the module must agree with. Run by
CTest with CHARCELL_CLI, CHARCELL_SOURCE and the build's python/ folder on
PYTHONPATH."""
import contextlib
import os
import socket
import subprocess
import sys

import pytest

SUPPORT = os.path.join(os.environ["CHARCELL_SOURCE"], "tests", "support")
sys.path.insert(0, SUPPORT)
import containers  # noqa: E402
import pictures  # noqa: E402

CLI = os.environ["CHARCELL_CLI"]


def batch_lines(inputs, road="normalise threshold otsu", allow_grey=False, cwd=None, options=()):
    """charcell-cli batch's JSON lines for the inputs, and its exit status;
    options are more of its options (--features ...)."""
    command = [CLI, "batch", "--jsonl", "-", "--road", road] + (["--allow-grey"] if allow_grey else []) + list(options)
    run = subprocess.run(command + list(inputs), capture_output=True, timeout=120, cwd=cwd)
    assert run.returncode in (0, 1), run.stderr
    return run.stdout, run.returncode


@pytest.fixture(scope="session")
def folder(tmp_path_factory):
    """A few pictures of each kind the road reads, of odd sizes."""
    root = tmp_path_factory.mktemp("pictures")
    paths = pictures.write_pictures(str(root / "bmp"), 4, "bmp", 50, 80)
    paths += pictures.write_pictures(str(root / "png"), 2, "png", 37, 61)
    return root, paths


# No process of the cluster may outlive a stuck test by long.
LIFETIME = 180


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start(args, folder, name, env=None):
    log = open(os.path.join(folder, name + ".log"), "wb")
    return subprocess.Popen(["timeout", "-s", "KILL", str(LIFETIME), sys.executable, "-m"] + args,
                            stdout=log, stderr=subprocess.STDOUT, cwd=folder, start_new_session=True, env=env)


class Cluster:
    def __init__(self, address, workers):
        self.address = address
        self.workers = workers  # each worker's process, the leader of its group


@pytest.fixture
def cluster(running_cluster):
    return running_cluster.address


@contextlib.contextmanager
def started_cluster(folder):
    """A scheduler and two workers, each its own process in a folder of its own."""
    import distributed

    address = "tcp://127.0.0.1:%d" % free_port()
    processes = [start(["distributed.cli.dask_scheduler", "--host", "127.0.0.1", "--port", address.rsplit(":", 1)[1],
                        "--no-dashboard"], str(folder), "scheduler")]
    try:
        # Each worker runs in a folder of its own, as on its own machine.
        for i in range(2):
            home = folder / ("worker%d" % i)
            home.mkdir()
            processes.append(start(["distributed.cli.dask_worker", address, "--nworkers", "1", "--nthreads", "1",
                                    "--no-dashboard", "--death-timeout", "30", "--local-directory", str(home)],
                                   str(home), "worker%d" % i))
        with distributed.Client(address, timeout=30) as client:
            client.wait_for_workers(2, timeout=60)
            assert len(client.scheduler_info()["workers"]) == 2
        yield Cluster(address, processes[1:])
    finally:
        for process in processes:
            with contextlib.suppress(ProcessLookupError):  # a worker a test killed
                os.killpg(process.pid, 9)
            process.wait()


@pytest.fixture
def running_cluster(tmp_path):
    with started_cluster(tmp_path) as cluster:
        yield cluster


@pytest.fixture(scope="module")
def module_cluster(tmp_path_factory):
    """One cluster for the tests of a module that kill none of its workers."""
    with started_cluster(tmp_path_factory.mktemp("cluster")) as cluster:
        yield cluster.address


def write_gnt(path, count, seed=0):
    """A GNT file of count small samples of a few sizes (drawn once, repeated)."""
    shapes = [(w, h, containers.character_levels(seed + i, w, h))
              for i, (w, h) in enumerate([(24, 30), (31, 22), (18, 27), (27, 27), (22, 35)])]
    samples = [containers.gnt_sample(containers.gbk_tag("永啊丂7"[i % 4]), w, h, levels)
               for i, (w, h, levels) in enumerate(shapes)]
    with open(path, "wb") as f:
        for i in range(count):
            f.write(samples[i % len(samples)])
