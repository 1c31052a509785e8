"""The command line as users run it: the real charcell-cli, real pipes, real
files and exit statuses. Run by CTest with CHARCELL_CLI, CHARCELL_SOURCE and
CHARCELL_VERSION in the environment."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.environ["CHARCELL_SOURCE"], "tests", "support"))
import pictures  # noqa: E402

CLI = os.environ["CHARCELL_CLI"]
SOURCE = os.environ["CHARCELL_SOURCE"]
VERSION = os.environ["CHARCELL_VERSION"]


def run(args, stdin=b"", env=None, cwd=None):
    return subprocess.run([CLI, *args], input=stdin, capture_output=True, env=env, cwd=cwd, timeout=300)


def bare_environment():
    """The environment of cron or CI as root: no display, no runtime folder."""
    env = {k: v for k, v in os.environ.items() if k not in ("XDG_RUNTIME_DIR", "DISPLAY", "QT_QPA_PLATFORM")}
    return env


class Pictures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp()
        cls.data = os.path.join(cls.dir, "data")
        cls.paths = pictures.write_pictures(os.path.join(cls.data, "a"), 400, "png")
        cls.paths += pictures.write_pictures(os.path.join(cls.data, "b"), 300, "png")
        cls.bmp = pictures.write_pictures(os.path.join(cls.dir, "bmp"), 3, "bmp", 60, 100)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)


class VersionAndHelp(unittest.TestCase):
    def test_version_and_help_answer_on_standard_output(self):
        for args, expected in [(["--version"], "charcell-cli %s\n" % VERSION),
                               (["-h"], "usage: charcell-cli"), (["--help"], "usage: charcell-cli"),
                               (["batch", "-h"], "usage: charcell-cli batch"),
                               (["batch", "--help"], "usage: charcell-cli batch")]:
            with self.subTest(args=args):
                result = run(args, env=bare_environment())
                self.assertEqual(result.returncode, 0)
                self.assertTrue(result.stdout.decode().startswith(expected), result.stdout)
                self.assertEqual(result.stderr, b"")

    def test_a_usage_error_says_what_is_wrong_in_one_line(self):
        for args, first in [(["frobnicate"], "charcell-cli: unknown command: frobnicate"),
                            (["threshold", "300"], "charcell-cli: threshold must be"),
                            (["batch", "--frobnicate", "x"], "charcell-cli batch: unknown option: --frobnicate"),
                            (["batch", "--road", "normalise", "x"], "charcell-cli batch: the road never")]:
            with self.subTest(args=args):
                result = run(args)
                self.assertEqual(result.returncode, 2)
                lines = result.stderr.decode().splitlines()
                self.assertEqual(len(lines), 2, lines)
                self.assertTrue(lines[0].startswith(first), lines[0])
                self.assertIn("--help", lines[1])
                self.assertEqual(result.stdout, b"")


class QuietStandardError(Pictures):
    def test_a_clean_run_writes_nothing_on_standard_error(self):
        out = os.path.join(self.dir, "features")
        runs = [
            ["open", self.bmp[0], "normalise", "threshold", "otsu", "features", "chaincode", "save-features", out],
            ["open", self.bmp[0], "otsu"],
            ["batch", "--jsonl", os.path.join(self.dir, "quiet.jsonl"), *self.bmp],
            ["batch", "--out", os.path.join(self.dir, "quiet-out"), "--charts", *self.bmp],
        ]
        for args in runs:
            with self.subTest(args=args[:3]):
                result = run(args, env=bare_environment())
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, b"")
        self.assertGreater(os.path.getsize(os.path.join(out, "X.bmp")), 1000)


class Records(Pictures):
    def test_records_follow_the_schema(self):
        import jsonschema
        with open(os.path.join(SOURCE, "docs", "record.schema.json")) as f:
            schema = json.load(f)
        broken = os.path.join(self.dir, "broken.bmp")
        with open(broken, "wb") as f:
            f.write(b"BM not a picture")
        for road in ["normalise threshold otsu", "normalise threshold 100 thin", "contour", "normalise highpass"]:
            with self.subTest(road=road):
                result = run(["batch", "--road", road, self.paths[0], self.bmp[1], broken])
                self.assertEqual(result.returncode, 1)
                records = [json.loads(line) for line in result.stdout.decode().splitlines()]
                self.assertEqual(len(records), 3)
                for record in records:
                    jsonschema.validate(record, schema)
                self.assertIn("error", records[2])

    def test_the_csv_chain_code_stays_text_for_a_csv_reader(self):
        import csv
        import io
        result = run(["batch", "--csv", "-", "--jsonl", os.path.join(self.dir, "twin.jsonl"), *self.paths[:20]])
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(os.path.join(self.dir, "twin.jsonl")) as f:
            records = [json.loads(line) for line in f]
        rows = list(csv.DictReader(io.StringIO(result.stdout.decode(), newline="")))
        self.assertEqual(len(rows), 20)
        for record, row in zip(records, rows):
            code = row["chain_code"]
            self.assertEqual(code, "c" + "".join(map(str, record["chain_code"])))
            for parse in (int, float):
                with self.assertRaises(ValueError):
                    parse(code)


class Pipelines(Pictures):
    def single_run(self, listing):
        result = run(["batch", "--jsonl", "-", "-"], stdin=listing)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result.stdout

    def test_the_readme_gnu_parallel_recipe_gives_the_lines_of_one_run(self):
        home = os.path.join(self.dir, "home")
        os.makedirs(os.path.join(home, ".parallel"), exist_ok=True)
        open(os.path.join(home, ".parallel", "will-cite"), "w").close()
        env = dict(os.environ, HOME=home, PATH=os.path.dirname(CLI) + os.pathsep + os.environ["PATH"])
        listing = subprocess.run(["find", "data", "-name", "*.png"], cwd=self.dir, capture_output=True,
                                 check=True).stdout
        self.assertEqual(len(listing.splitlines()), 700)
        expected = subprocess.run([CLI, "batch", "--jsonl", "-", "-"], input=listing, cwd=self.dir,
                                  capture_output=True, check=True).stdout
        recipe = ("find data -name '*.png' | parallel --pipe -N 500 --keep-order "
                  "charcell-cli batch --jsonl - - > feats.jsonl")
        for attempt in range(3):
            with self.subTest(attempt=attempt):
                subprocess.run(["bash", "-o", "pipefail", "-c", recipe], cwd=self.dir, env=env, check=True,
                               timeout=300)
                with open(os.path.join(self.dir, "feats.jsonl"), "rb") as f:
                    got = f.read()
                self.assertEqual(got.splitlines(), expected.splitlines())

    def test_a_list_through_pipes_gives_the_records_of_a_run_into_a_file(self):
        listing = "".join(p + "\n" for p in self.paths).encode()
        into_file = os.path.join(self.dir, "into-file.jsonl")
        subprocess.run([CLI, "batch", "--jobs", "2", "--jsonl", into_file, *self.paths], check=True)
        with open(into_file, "rb") as f:
            expected = f.read()
        self.assertEqual(len(expected.splitlines()), len(self.paths))
        for attempt in range(5):
            with self.subTest(attempt=attempt):
                # Both ends are pipes: the list is written while the records are read.
                process = subprocess.Popen([CLI, "batch", "--jobs", "2", "--jsonl", "-", "-"],
                                           stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                out, err = process.communicate(listing, timeout=300)
                self.assertEqual(process.returncode, 0, err)
                self.assertEqual(out, expected)


if __name__ == "__main__":
    unittest.main(verbosity=2)
