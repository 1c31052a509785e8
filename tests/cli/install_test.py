"""What an installation leaves: the programs, the desktop entry and the
Debian package, each run from where it was installed. Run by CTest with
CHARCELL_BUILD, CHARCELL_SOURCE and CHARCELL_VERSION in the environment."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.environ["CHARCELL_SOURCE"], "tests", "support"))
import pictures  # noqa: E402

BUILD = os.environ["CHARCELL_BUILD"]
VERSION = os.environ["CHARCELL_VERSION"]


class Installed(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.picture = pictures.write_pictures(os.path.join(self.dir, "pictures"), 1, "bmp", 50, 80)[0]

    def tearDown(self):
        shutil.rmtree(self.dir)

    def check_programs(self, prefix):
        cli = os.path.join(prefix, "bin", "charcell-cli")
        version = subprocess.run([cli, "--version"], capture_output=True, check=True)
        self.assertEqual(version.stdout.decode(), "charcell-cli %s\n" % VERSION)
        batch = subprocess.run([cli, "batch", self.picture], capture_output=True, check=True)
        record = json.loads(batch.stdout)
        self.assertEqual((record["width"], record["height"]), (50, 80))
        self.assertGreater(record["area"], 0)
        # Other kinds of picture and the chart pictures need the Qt GUI part,
        # found from where the program was installed.
        png = pictures.write_pictures(os.path.join(self.dir, "png"), 1, "png", 50, 80)[0]
        features = tempfile.mkdtemp(dir=self.dir)
        drawn = subprocess.run([cli, "open", png, "normalise", "threshold", "otsu", "features", "chaincode",
                                "save-features", features], capture_output=True)
        self.assertEqual(drawn.returncode, 0, drawn.stderr)
        self.assertTrue(os.path.isfile(os.path.join(features, "X.bmp")))
        self.assertTrue(os.access(os.path.join(prefix, "bin", "charcell"), os.X_OK))
        desktop = open(os.path.join(prefix, "share", "applications", "charcell.desktop")).read()
        self.assertIn("\nExec=charcell\n", desktop)
        self.assertIn("\nIcon=charcell\n", desktop)
        self.assertTrue(os.path.isfile(os.path.join(prefix, "share", "icons", "hicolor", "scalable", "apps",
                                                    "charcell.svg")))
        self.check_python_module(prefix, record)

    def check_python_module(self, prefix, batch_record):
        """The module where Debian's Python looks under that prefix, measuring as the batch."""
        if not os.path.isdir(os.path.join(BUILD, "python", "charcell")):
            return  # the sanitized build has no Python module to install
        shared = os.path.join(prefix, "lib", "python3", "dist-packages")
        versioned = os.path.join(prefix, "lib", "python%d.%d" % sys.version_info[:2], "dist-packages")
        # A prefix ending in /usr is the Debian package's.
        folder = shared if prefix.endswith("/usr") else versioned
        png = pictures.write_pictures(os.path.join(self.dir, "png-python"), 1, "png", 50, 80)[0]
        code = ("import charcell, charcell.dask, json; r = charcell.measure(%r); p = charcell.measure(%r); "
                "print(json.dumps([charcell.__file__, r['area'], r['columns'].tolist(), p['width']]))"
                % (self.picture, png))
        run = subprocess.run([sys.executable, "-c", code], capture_output=True, check=True, cwd=self.dir,
                             env=dict(os.environ, PYTHONPATH=folder))
        module, area, columns, png_width = json.loads(run.stdout)
        self.assertEqual(png_width, 50)
        self.assertTrue(module.startswith(os.path.join(folder, "charcell") + os.sep), module)
        self.assertEqual((area, columns), (batch_record["area"], batch_record["columns"]))

    def test_cmake_install_into_a_prefix(self):
        prefix = os.path.join(self.dir, "prefix")
        subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], capture_output=True, check=True)
        self.check_programs(prefix)

    def test_the_debian_package_holds_the_programs_and_names_its_dependencies(self):
        subprocess.run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                        "-B", self.dir], capture_output=True, check=True)
        packages = [f for f in os.listdir(self.dir) if f.endswith(".deb")]
        self.assertEqual(len(packages), 1, packages)
        package = os.path.join(self.dir, packages[0])
        depends = subprocess.run(["dpkg-deb", "-f", package, "Depends"], capture_output=True, check=True)
        with_module = os.path.isdir(os.path.join(BUILD, "python", "charcell"))  # not in the sanitized build
        for name in ("libqt6widgets6", "libqt6charts6", "libjpeg62-turbo", "qt6-qpa-plugins") + (
                ("python3-numpy",) if with_module else ()):
            self.assertIn(name, depends.stdout.decode())
        root = os.path.join(self.dir, "root")
        subprocess.run(["dpkg-deb", "-x", package, root], check=True)
        self.check_programs(os.path.join(root, "usr"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
