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
        self.assertTrue(os.access(os.path.join(prefix, "bin", "charcell"), os.X_OK))
        desktop = open(os.path.join(prefix, "share", "applications", "charcell.desktop")).read()
        self.assertIn("\nExec=charcell\n", desktop)
        self.assertIn("\nIcon=charcell\n", desktop)
        self.assertTrue(os.path.isfile(os.path.join(prefix, "share", "icons", "hicolor", "scalable", "apps",
                                                    "charcell.svg")))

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
        for name in ("libqt6widgets6", "libqt6charts6", "libjpeg62-turbo", "qt6-qpa-plugins"):
            self.assertIn(name, depends.stdout.decode())
        root = os.path.join(self.dir, "root")
        subprocess.run(["dpkg-deb", "-x", package, root], check=True)
        self.check_programs(os.path.join(root, "usr"))


if __name__ == "__main__":
    unittest.main(verbosity=2)
