"""pip install of the project into a virtual environment of Debian's Python,
by the README's own commands, and the README's Python quick start run by that
environment's python3 in a folder of its own, giving what the build's module
gives. Run by CTest with CHARCELL_BUILD and CHARCELL_SOURCE in the
environment; it builds the engine once more, for the environment."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ["CHARCELL_SOURCE"]
BUILD = os.environ["CHARCELL_BUILD"]
sys.path.insert(0, os.path.join(SOURCE, "tests", "docs"))
sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
import pictures  # noqa: E402
import readme_test  # noqa: E402

README = os.path.join(SOURCE, "README.md")


def readme_blocks():
    """The README's install commands (the block the test python.install runs)
    and its Python quick start (the first Python block that uses charcell)."""
    blocks = readme_test.fenced_blocks(README)
    install = [b for b in blocks if b.marker and "python.install" in b.marker]
    # The Python quick start is the first block that uses the module; the
    # install block's text says it runs "the quick start above".
    quick_start = [b for b in blocks if b.language == "python" and "charcell" in b.text]
    assert len(install) == 1 and quick_start, (install, quick_start)
    return install[0], quick_start[0]


class PipInstall(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="charcell-pip-")
        self.home = os.path.join(self.dir, "home")
        self.work = os.path.join(self.dir, "work")
        os.mkdir(self.home)
        os.mkdir(self.work)
        # The reader's shell, whose home is the test's: nothing of the build on
        # the paths, and pip's cache and the environment in the test's folder.
        self.env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
        self.env.update(HOME=self.home, PATH="/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def python(self, executable, code, pythonpath=None):
        """What a fresh interpreter prints running code in the work folder."""
        env = dict(self.env, **({"PYTHONPATH": pythonpath} if pythonpath else {}))
        run = subprocess.run([executable, "-"], input=code.encode(), capture_output=True, cwd=self.work, env=env,
                             timeout=600)
        self.assertEqual(run.returncode, 0, run.stderr.decode(errors="replace")[-3000:])
        return run.stdout.decode()

    def test_the_readme_installs_the_module_and_its_quick_start_runs_there(self):
        install, quick_start = readme_blocks()
        environment = re.search(r"-m venv --system-site-packages (\S+)", install.text).group(1)
        environment = environment.replace("~", self.home, 1)
        before = sorted(os.listdir(SOURCE))
        run = subprocess.run(["bash", "-c", "set -euo pipefail\n" + install.text], cwd=SOURCE, env=self.env,
                             capture_output=True, timeout=3000)
        self.assertEqual(run.returncode, 0, "README.md:%d failed:\n%s\n%s" % (
            install.line, run.stdout.decode(errors="replace")[-3000:], run.stderr.decode(errors="replace")[-3000:]))
        # The build happened elsewhere: the project folder is as it was.
        self.assertEqual(sorted(os.listdir(SOURCE)), before)

        python = os.path.join(environment, "bin", "python3")
        built = os.path.join(BUILD, "python")
        installed = self.python(python, quick_start.text)
        self.assertRegex(installed, r"^accuracy (0\.\d+|1\.0)\n$")
        self.assertEqual(installed, self.python(sys.executable, quick_start.text, built))

        # The module is the environment's own, and finds libcharcell-qt.so
        # (which reads the PNG) where pip put it.
        png = pictures.write_pictures(os.path.join(self.dir, "png"), 1, "png", 37, 61)[0]
        code = ("import charcell, json; r = charcell.measure(%r); "
                "print(json.dumps([charcell.__file__, r['width'], r['area'], r['columns'].tolist()]))" % png)
        module, width, area, columns = json.loads(self.python(python, code))
        self.assertTrue(module.startswith(os.path.join(environment, "lib") + os.sep), module)
        self.assertEqual([width, area, columns], json.loads(self.python(sys.executable, code, built))[1:])


if __name__ == "__main__":
    unittest.main(verbosity=2)
