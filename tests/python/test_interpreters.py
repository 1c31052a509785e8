"""A Python that cannot run the build's module is told why and what to do
when it imports charcell, before the engine or NumPy is imported: one the
engine was not built for, and one without NumPy."""
import glob
import json
import os
import platform
import runpy
import shutil
import subprocess
import sys

import pytest

PACKAGE = os.path.join(os.environ["PYTHONPATH"].split(os.pathsep)[0], "charcell")
BUILT_FOR = runpy.run_path(os.path.join(PACKAGE, "_built_for.py"))
SOURCE = os.environ["CHARCELL_SOURCE"]

# What `import charcell` did: its message, or None, and whether NumPy and
# the engine were imported before it failed.
IMPORT = """
import json, sys
try:
    import charcell
    failure = None
except ImportError as error:
    failure = str(error)
print(json.dumps([failure, "numpy" in sys.modules, "charcell._engine" in sys.modules]))
"""


def import_charcell(python, path, before=""):
    run = subprocess.run([python, "-c", before + IMPORT], capture_output=True, timeout=60,
                         env=dict(os.environ, PYTHONPATH=path), cwd="/")
    assert run.returncode == 0, run.stderr.decode()
    return json.loads(run.stdout)


def this_python(python=None):
    python = python or sys.executable
    return "%s (%s %d.%d)" % ((python, platform.python_implementation()) + sys.version_info[:2])


def mismatch_message(built_for, this, executable, source):
    return ("charcell's engine was built for %s (%s %d.%d); this is %s. Install it for this Python: "
            "%s -m pip install %s, or run %s." % (built_for["EXECUTABLE"], built_for["IMPLEMENTATION"],
                                                  built_for["VERSION"][0], built_for["VERSION"][1], this,
                                                  executable, source, built_for["EXECUTABLE"]))


@pytest.mark.parametrize("source,named", [
    (SOURCE, SOURCE),
    # A package built elsewhere, as Debian's: its project folder is not here.
    ("/nonexistent/charcell", "the charcell project folder"),
])
def test_a_module_built_for_another_python_says_which_and_how_to_install(tmp_path, source, named):
    copy = tmp_path / "charcell"
    shutil.copytree(PACKAGE, str(copy), symlinks=True, ignore=shutil.ignore_patterns("__pycache__"))
    other = {"EXECUTABLE": "/opt/python3.99/bin/python3", "IMPLEMENTATION": "CPython", "VERSION": (3, 99),
             "EXTENSION_SUFFIX": ".cpython-399-x86_64-linux-gnu.so", "SOURCE": source}
    (copy / "_built_for.py").write_text("".join("%s = %r\n" % item for item in other.items()))
    failure, numpy, engine = import_charcell(sys.executable, str(tmp_path))
    assert failure == mismatch_message(other, this_python(), sys.executable, named)
    assert (numpy, engine) == (False, False)


def test_debians_python_without_numpy_is_told_to_install_debians_numpy():
    if sys.prefix != "/usr" or sys.prefix != sys.base_prefix:
        pytest.skip("the tests run on %s, not on Debian's own Python" % sys.executable)
    hidden = "import sys; sys.modules['numpy'] = None"  # import numpy then fails as where there is none
    failure, _, engine = import_charcell(sys.executable, os.path.dirname(PACKAGE), hidden)
    assert failure == "charcell needs NumPy, which this Python, %s, does not have: apt-get install python3-numpy." % (
        this_python())
    assert not engine


def test_a_virtual_environment_without_numpy_is_told_to_pip_install_it(tmp_path):
    environment = tmp_path / "env"
    subprocess.run([sys.executable, "-m", "venv", "--without-pip", str(environment)], check=True, timeout=120)
    python = str(environment / "bin" / "python3")
    failure, _, engine = import_charcell(python, os.path.dirname(PACKAGE))
    assert failure == "charcell needs NumPy, which this Python, %s, does not have: %s -m pip install numpy." % (
        this_python(python), python)
    assert not engine


def other_pythons():
    """The python3 first on the PATH and every pyenv version's, when they are
    not this one; each with what it says of itself."""
    candidates = [shutil.which("python3")]
    pyenv = shutil.which("pyenv")
    if pyenv:
        root = subprocess.run([pyenv, "root"], capture_output=True, text=True).stdout.strip()
        candidates += sorted(glob.glob(os.path.join(root, "versions", "*", "bin", "python3")))
    found = {}
    for candidate in filter(None, candidates):
        about = subprocess.run([candidate, "-c", "import importlib.machinery, importlib.util, json, platform, sys; "
                                "print(json.dumps([sys.executable, platform.python_implementation(), "
                                "sys.version_info[:2], importlib.machinery.EXTENSION_SUFFIXES, "
                                "importlib.util.find_spec('numpy') is not None]))"],
                               capture_output=True, text=True, timeout=60)
        if about.returncode == 0:
            executable, implementation, version, suffixes, numpy = json.loads(about.stdout)
            if os.path.realpath(executable) != os.path.realpath(sys.executable):
                found[executable] = (candidate, implementation, version, suffixes, numpy)
    return found


OTHER_PYTHONS = other_pythons()


@pytest.mark.parametrize("executable", sorted(OTHER_PYTHONS) or [
    pytest.param(None, marks=pytest.mark.skip(reason="no other python3 on the PATH or in pyenv"))])
def test_another_python_on_this_machine_is_told_what_it_lacks(executable):
    candidate, implementation, version, suffixes, numpy = OTHER_PYTHONS[executable]
    failure, _, engine = import_charcell(candidate, os.path.dirname(PACKAGE))
    this = "%s (%s %d.%d)" % (executable, implementation, version[0], version[1])
    if BUILT_FOR["EXTENSION_SUFFIX"] not in suffixes:
        assert failure == mismatch_message(BUILT_FOR, this, executable, SOURCE)
    elif not numpy:
        assert failure == "charcell needs NumPy, which this Python, %s, does not have: %s -m pip install numpy." % (
            this, executable)
    else:
        assert failure is None and engine
