"""Pictures on disk and the batch that the module must agree with. Run by
CTest with CHARCELL_CLI, CHARCELL_SOURCE and the build's python/ folder on
PYTHONPATH."""
import os
import subprocess
import sys

import pytest

sys.path.insert(0, os.path.join(os.environ["CHARCELL_SOURCE"], "tests", "support"))
import pictures  # noqa: E402

CLI = os.environ["CHARCELL_CLI"]


def batch_lines(inputs, road="normalise threshold otsu", allow_grey=False, cwd=None):
    """charcell-cli batch's JSON lines for the inputs, and its exit status."""
    command = [CLI, "batch", "--jsonl", "-", "--road", road] + (["--allow-grey"] if allow_grey else [])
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
