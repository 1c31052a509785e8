"""The command line as users run it: the real charcell-cli and the window's
charcell, real pipes, real files and exit statuses. Run by CTest with
CHARCELL_CLI, CHARCELL_BUILD, CHARCELL_SOURCE and CHARCELL_VERSION in the
environment."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.environ["CHARCELL_SOURCE"], "tests", "support"))
import pictures  # noqa: E402

CLI = os.environ["CHARCELL_CLI"]
WINDOW = os.path.join(os.environ["CHARCELL_BUILD"], "charcell")
SOURCE = os.environ["CHARCELL_SOURCE"]
VERSION = os.environ["CHARCELL_VERSION"]


def run(args, stdin=b"", env=None, cwd=None):
    return subprocess.run([CLI, *args], input=stdin, capture_output=True, env=env, cwd=cwd, timeout=300)


def read_terminal(main, each=None):
    """All a pseudo-terminal shows until its other end has gone, closing it;
    each(shown so far) is called after every read."""
    shown = b""
    while True:
        try:
            chunk = os.read(main, 65536)
        except OSError:  # the terminal's other end has gone
            break
        if not chunk:
            break
        shown += chunk
        if each:
            each(shown)
    os.close(main)
    return shown


def bare_environment():
    """The environment of cron or CI as root: no display, no runtime folder."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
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


class UsageSlips(unittest.TestCase):
    """What a new user types first: a word or an option spelled another way
    is answered with the one meant; --option=value is taken as GNU's tools
    take it."""

    def test_a_mistyped_word_or_option_is_answered_with_the_one_meant(self):
        for args, line in [
                (["normalize"], "charcell-cli: unknown command: normalize (did you mean normalise?)"),
                (["open", "x.bmp", "thresold", "9"],
                 "charcell-cli: unknown command: thresold (did you mean threshold?)"),
                (["open", "x.bmp", "chain-code"],
                 "charcell-cli: unknown command: chain-code (did you mean chaincode?)"),
                (["--verbos", "open", "x.bmp"], "charcell-cli: unknown command: --verbos (did you mean --verbose?)"),
                (["batch", "--road", "normalize threshold otsu", "x"],
                 "charcell-cli batch: the road takes only picture commands, not: normalize (did you mean normalise?)"),
                (["batch", "--road", "normalise threshold otsu thni", "x"],
                 "charcell-cli batch: the road takes only picture commands, not: thni (did you mean thin?)"),
                (["batch", "--jsnol", "f", "x"], "charcell-cli batch: unknown option: --jsnol (did you mean --jsonl?)"),
                (["batch", "--lable-map=names.txt", "x"],
                 "charcell-cli batch: unknown option: --lable-map (did you mean --label-map?)"),
                (["batch", "--nul", "x"], "charcell-cli batch: unknown option: --nul (did you mean --null?)"),
                # Nothing near enough: no guess.
                (["frobnicate"], "charcell-cli: unknown command: frobnicate"),
                (["batch", "--frobnicate", "x"], "charcell-cli batch: unknown option: --frobnicate"),
                (["batch", "-x", "x"], "charcell-cli batch: unknown option: -x")]:
            with self.subTest(args=args):
                result = run(args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr.decode().splitlines()[0], line)
                self.assertEqual(result.stdout, b"")

    def test_an_option_takes_its_value_after_an_equals_sign(self):
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        [picture] = pictures.write_pictures(os.path.join(work, "set"), 1, "bmp", 40, 60)
        names = os.path.join(work, "names.txt")
        with open(names, "w") as f:
            f.write("class 0\n")
        at = lambda name: os.path.join(work, name)  # noqa: E731
        for spaced, joined, written in [
                (["--jsonl", at("a.jsonl")], ["--jsonl=" + at("b.jsonl")], ("a.jsonl", "b.jsonl")),
                (["--csv", at("a.csv"), "--road", "normalise threshold 128 thin", "--jobs", "2", "--label-map", names],
                 ["--csv=" + at("b.csv"), "--road=normalise threshold 128 thin", "--jobs=2", "--label-map=" + names],
                 ("a.csv", "b.csv")),
                (["--out", at("a")], ["--out=" + at("b")],
                 [os.path.join(side, "%2F", os.path.relpath(picture, "/"), "X.txt") for side in "ab"])]:
            with self.subTest(joined=joined):
                for args in (spaced, joined):
                    result = run(["batch", *args, picture])
                    self.assertEqual((result.returncode, result.stderr), (0, b""))
                contents = []
                for name in written:
                    with open(at(name), "rb") as f:
                        contents.append(f.read())
                self.assertGreater(len(contents[0]), 20)
                self.assertEqual(contents[0], contents[1])
        for args, line in [
                (["batch", "--charts=yes", "--out", at("c"), picture], "charcell-cli batch: --charts takes no value"),
                (["batch", "--resume=", "--jsonl", at("c.jsonl"), picture],
                 "charcell-cli batch: --resume takes no value"),
                (["batch", "--help=all"], "charcell-cli batch: --help takes no value"),
                (["batch", "--jobs=many", picture],
                 "charcell-cli batch: --jobs must be a number from 0 (one a core) to 64, not: many"),
                (["--verbose=1", "open", picture], "charcell-cli: --verbose takes no value"),
                (["--help=1"], "charcell-cli: --help takes no value")]:
            with self.subTest(args=args[:2]):
                result = run(args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stderr.decode().splitlines()[0], line)
                self.assertEqual(result.stdout, b"")
        self.assertFalse(os.path.exists(at("c")) or os.path.exists(at("c.jsonl")))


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
        for road, options in [("normalise threshold otsu", []), ("normalise threshold 100 thin", []),
                              ("threshold 90 contour", []), ("normalise threshold otsu highpass", []),
                              ("normalise threshold otsu", ["--features", "gradient"]),
                              ("normalise threshold 100 thin", ["--features", "both", "--normalise", "cell"])]:
            with self.subTest(road=road, options=options):
                result = run(["batch", "--road", road, *options, self.paths[0], self.bmp[1], broken])
                self.assertEqual(result.returncode, 1)
                records = [json.loads(line) for line in result.stdout.decode().splitlines()]
                self.assertEqual(len(records), 3)
                for record in records:
                    jsonschema.validate(record, schema)
                self.assertIn("error", records[2])
                self.assertEqual(["gradient" in record for record in records], [bool(options)] * 2 + [False])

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


def jsonl(data):
    return [json.loads(line) for line in data.decode().splitlines()]


def forbid_io_uring():
    """Run in a child before it starts the program: a seccomp filter, as a
    container's profile has, that refuses io_uring_setup (425 on every
    architecture) with EPERM and lets every other call through."""
    import ctypes

    class SockFilter(ctypes.Structure):
        _fields_ = [("code", ctypes.c_ushort), ("jt", ctypes.c_ubyte), ("jf", ctypes.c_ubyte), ("k", ctypes.c_uint32)]

    class SockFprog(ctypes.Structure):
        _fields_ = [("len", ctypes.c_ushort), ("filter", ctypes.POINTER(SockFilter))]

    load_number, jump_if_equal, give = 0x20, 0x15, 0x06
    errno_eperm, allow = 0x00050000 | 1, 0x7FFF0000
    program = (SockFilter * 4)(SockFilter(load_number, 0, 0, 0), SockFilter(jump_if_equal, 0, 1, 425),
                               SockFilter(give, 0, 0, errno_eperm), SockFilter(give, 0, 0, allow))
    libc = ctypes.CDLL(None, use_errno=True)
    set_no_new_privs, set_seccomp, filter_mode = 38, 22, 2
    if libc.prctl(set_no_new_privs, 1, 0, 0, 0) != 0 or \
            libc.prctl(set_seccomp, filter_mode, ctypes.byref(SockFprog(4, program)), 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "seccomp")


class TrustedRecords(Pictures):
    """Every way of running the batch gives exactly the right records or says
    loudly what went wrong."""

    def test_a_failed_write_ends_the_run_with_status_one(self):
        for args in (["--jsonl", "-"], ["--csv", "-"], ["--jsonl", "/dev/full"]):
            with self.subTest(args=args), open("/dev/full", "wb") as full:
                result = subprocess.run([CLI, "batch", *args, *self.paths[:50]], stdout=full,
                                        stderr=subprocess.PIPE, timeout=300)
                self.assertEqual(result.returncode, 1)
                self.assertIn(b"No space left on device", result.stderr)

    def test_a_closed_pipe_ends_the_run_quietly(self):
        result = subprocess.run("%s batch --jobs 2 %s | head -n 1" % (CLI, os.path.join(self.data, "a")),
                                shell=True, capture_output=True, timeout=300)
        self.assertEqual(len(result.stdout.splitlines()), 1)
        self.assertEqual(result.stderr, b"")

    def test_every_input_gets_its_own_feature_folder_inside_the_output_folder(self):
        work = tempfile.mkdtemp(dir=self.dir)
        with open(self.bmp[0], "rb") as f:
            picture = f.read()
        for name in ("a/x.bmp", "a/x.jpg", "b/x.bmp", "a/...bmp"):
            os.makedirs(os.path.join(work, os.path.dirname(name)), exist_ok=True)
            with open(os.path.join(work, name), "wb") as f:
                f.write(picture)  # a BMP under a JPEG name fails; it must still not meet a/x.bmp
        names = ["a/x.bmp", "a/x.jpg", "b/x.bmp", "a/...bmp", "a/x.bmp"]
        for how, args, stdin in [("files", names, b""), ("list", ["-"], "".join(n + "\n" for n in names).encode())]:
            with self.subTest(how=how):
                out = os.path.join(work, "out-" + how)
                result = run(["batch", "--out", out, "--jsonl", "-", *args], stdin=stdin, cwd=work)
                self.assertEqual(result.returncode, 1, result.stderr)  # a/x.jpg is no JPEG
                self.assertEqual([r["path"] for r in jsonl(result.stdout)], names[:4])
                self.assertIn(b"a/x.bmp: given again; measured once", result.stderr)
                for name in ("a/x.bmp", "b/x.bmp", "a/...bmp"):
                    self.assertTrue(os.path.isfile(os.path.join(out, name, "area.txt")), name)
                self.assertFalse(os.path.exists(os.path.join(out, "a/x.jpg", "area.txt")))
                self.assertEqual(sorted(os.listdir(out)), ["a", "b"])  # nothing beside or above

    def test_a_relative_and_an_absolute_path_never_share_a_feature_folder(self):
        # tmp/x.bmp below the working folder and /tmp/x.bmp are two files.
        work = tempfile.mkdtemp(dir=self.dir)
        os.makedirs(os.path.join(work, "tmp"))
        shutil.copy(self.bmp[0], os.path.join(work, "tmp", "x.bmp"))
        absolute = os.path.join(tempfile.mkdtemp(dir="/tmp"), "x.bmp")
        shutil.copy(self.bmp[1], absolute)
        relative = os.path.relpath(os.path.join(work, "tmp", "x.bmp"), work)
        out = os.path.join(work, "out")
        result = run(["batch", "--out", out, "--jsonl", "-", relative, absolute], cwd=work)
        self.assertEqual(result.returncode, 0, result.stderr)
        areas = [str(r["area"]).encode() for r in jsonl(result.stdout)]
        self.assertNotEqual(areas[0], areas[1], "the two pictures must differ for the test to tell")
        for path, area in zip((relative, "%2F" + absolute), areas):
            with open(os.path.join(out, path, "area.txt"), "rb") as f:
                self.assertIn(area, f.read(), path)
        shutil.rmtree(os.path.dirname(absolute))

    def test_paths_through_a_link_are_the_files_the_system_finds(self):
        """x.gnt and sub/../x.gnt, where sub links into another folder, are
        two files: each gets its own records, labels and feature folders,
        never the other's because the text tidies into the same."""
        work = tempfile.mkdtemp(dir=self.dir)
        os.makedirs(os.path.join(work, "other", "deep"))
        os.makedirs(os.path.join(work, "here", "U+6C38"))
        os.symlink(os.path.join(work, "other", "deep"), os.path.join(work, "here", "U+6C38", "sub"))
        shutil.copy(self.bmp[0], os.path.join(work, "here", "U+6C38", "x.bmp"))
        shutil.copy(self.bmp[1], os.path.join(work, "other", "x.bmp"))
        cwd = os.path.join(work, "here", "U+6C38")
        out = os.path.join(work, "out")
        result = run(["batch", "--out", out, "--jsonl", "-", "--label-from-folder", "x.bmp", "sub/../x.bmp"], cwd=cwd)
        self.assertEqual(result.returncode, 0, result.stderr)
        records = jsonl(result.stdout)
        self.assertEqual([(r["path"], r["label"]) for r in records], [("x.bmp", "永"), ("sub/../x.bmp", "other")])
        self.assertNotEqual(records[0]["area"], records[1]["area"], "the two pictures must differ for the test to tell")
        for folder, record in (("x.bmp", records[0]), ("sub/%2E%2E/x.bmp", records[1])):
            with open(os.path.join(out, folder, "area.txt"), "rb") as f:
                self.assertIn(str(record["area"]).encode(), f.read(), folder)
        # However a file in U+6C38 is spelled, its label is the folder's.
        for spelling in ("x.bmp", "./x.bmp", "../U+6C38/./x.bmp", "../U+6C38/x.bmp", "."):
            with self.subTest(spelling=spelling):
                labelled = run(["batch", "--label-from-folder", spelling], cwd=cwd)
                self.assertEqual([r["label"] for r in jsonl(labelled.stdout)], ["永"], labelled.stderr)

    def test_outputs_that_are_one_file_or_an_input_are_refused(self):
        work = tempfile.mkdtemp(dir=self.dir)
        os.makedirs(os.path.join(work, "in"))
        picture = os.path.join(work, "in", "p1.bmp")
        shutil.copy(self.bmp[0], picture)
        with open(os.path.join(work, "h1"), "wb"):
            pass
        os.link(os.path.join(work, "h1"), os.path.join(work, "h2"))
        os.symlink("h1", os.path.join(work, "s1"))
        with open(picture, "rb") as f:
            kept = f.read()
        cases = [
            (["--jsonl", "in/p1.bmp", "in"], "names a picture of the input folder"),
            # not there yet, it would be searched out as one of the run's pictures
            (["--csv", "in/new.jpg", "in"], "names a picture of the input folder"),
            (["--jsonl", "in/deeper/new.png", "."], "names a picture of the input folder"),
            (["--jsonl", "new.bmp", "in/.."], "names a picture of the input folder"),
            (["--csv", "in/p1.bmp", "in/p1.bmp"], "names an input"),
            (["--csv", "later", "./later"], "names an input"),   # not there yet: the output would be it
            (["--jsonl", "h1", "--csv", "h2", "in"], "name the same file"),   # a hard link
            (["--jsonl", "s1", "--csv", "h1", "in"], "name the same file"),   # a symbolic link
            (["--jsonl", "/dev/stdout", "--csv", "-", "in"], "name the same file"),
            (["--jsonl", "new.jsonl", "--csv", "./new.jsonl", "in"], "name the same file"),
        ]
        for args, reason in cases:
            with self.subTest(args=args):
                result = run(["batch", *args], cwd=work)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(reason.encode(), result.stderr)
                self.assertEqual(result.stdout, b"")
        with open(picture, "rb") as f:
            self.assertEqual(f.read(), kept)
        self.assertFalse(os.path.exists(os.path.join(work, "in", "new.jpg")))
        self.assertFalse(os.path.exists(os.path.join(work, "later")))
        self.assertEqual(os.path.getsize(os.path.join(work, "h1")), 0)
        # Records beside the pictures they measure are no picture, and welcome.
        fine = run(["batch", "--jsonl", "in/features.jsonl", "in"], cwd=work)
        self.assertEqual(fine.returncode, 0, fine.stderr)

    def test_where_io_uring_is_forbidden_the_batch_gives_the_same_records_and_says_nothing(self):
        # The filter does refuse the ring to the child it is set in.
        probe = ("import ctypes; libc = ctypes.CDLL(None, use_errno=True); "
                 "params = ctypes.create_string_buffer(120); "
                 "print(libc.syscall(425, 4, params) < 0 and ctypes.get_errno())")
        refused = subprocess.run([sys.executable, "-c", probe], capture_output=True, preexec_fn=forbid_io_uring,
                                 check=True)
        self.assertEqual(refused.stdout, b"1\n")
        # Small bitmaps, read together where a ring is had, with a pipe, large
        # bitmaps and a file that is no picture among them.
        folder = os.path.join(self.dir, "rings")
        pictures.write_pictures(folder, 150, "bmp", 30, 48)
        pictures.write_pictures(os.path.join(folder, "large"), 3, "bmp", 400, 300)
        os.mkfifo(os.path.join(folder, "pipe.bmp"))
        with open(os.path.join(folder, "broken.bmp"), "wb") as f:
            f.write(b"BM broken")
        runs = [subprocess.run([CLI, "batch", "--jobs", "2", "--jsonl", "-", folder], capture_output=True,
                               timeout=300, preexec_fn=preexec) for preexec in (None, forbid_io_uring)]
        self.assertEqual(runs[1].stdout, runs[0].stdout)
        # The two failures are told the same way; only the summary's speed differs.
        self.assertEqual([run.returncode for run in runs], [1, 1])
        said = [run.stderr.decode().splitlines() for run in runs]
        self.assertEqual(said[1][:-1], said[0][:-1])
        self.assertEqual(len(said[1]), 3, said[1])
        self.assertTrue(said[1][-1].startswith("155 pictures, 2 failed,"), said[1])
        records = {os.path.relpath(r["path"], folder): r for r in jsonl(runs[0].stdout)}
        self.assertEqual(len(records), 155)
        self.assertIn("not a regular file", records["pipe.bmp"]["error"])
        self.assertIn("error", records["broken.bmp"])

    def test_repeats_are_the_same_file_to_the_system_never_the_same_text(self):
        work = tempfile.mkdtemp(dir=self.dir)
        os.makedirs(os.path.join(work, "elsewhere", "inner"))
        os.makedirs(os.path.join(work, "set"))
        shutil.copy(self.bmp[0], os.path.join(work, "a.bmp"))
        shutil.copy(self.bmp[1], os.path.join(work, "elsewhere", "a.bmp"))
        shutil.copy(self.bmp[2], os.path.join(work, "set", "c.bmp"))
        os.symlink(os.path.join("elsewhere", "inner"), os.path.join(work, "sub"))
        os.symlink("a.bmp", os.path.join(work, "link.bmp"))
        os.link(os.path.join(work, "a.bmp"), os.path.join(work, "hard.bmp"))
        os.symlink(os.path.join("..", "a.bmp"), os.path.join(work, "set", "linked.bmp"))
        # (the names given, the records written, the repeats reported)
        cases = [
            (["a.bmp", "sub/../a.bmp"], ["a.bmp", "sub/../a.bmp"], []),  # through a link: another file
            (["a.bmp", "./a.bmp", "link.bmp", "hard.bmp"], ["a.bmp"], ["./a.bmp", "link.bmp", "hard.bmp"]),
            (["set/c.bmp", "set"], ["set/c.bmp", "set/linked.bmp"], ["set/c.bmp"]),
            (["set", "set/c.bmp", "set"], ["set/c.bmp", "set/linked.bmp"], ["set/c.bmp", "set/c.bmp",
                                                                          "set/linked.bmp"]),
            (["a.bmp", "set"], ["a.bmp", "set/c.bmp"], ["set/linked.bmp"]),
        ]
        for names, recorded, repeats in cases:
            for how, args, stdin in [("files", names, b""), ("list", ["-"], "".join(n + "\n" for n in names).encode())]:
                with self.subTest(names=names, how=how):
                    result = run(["batch", "--jsonl", "-", *args], stdin=stdin, cwd=work)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual([r["path"] for r in jsonl(result.stdout)], recorded)
                    reported = [line[len("charcell-cli batch: "):-len(": given again; measured once")]
                                for line in result.stderr.decode().splitlines()]
                    self.assertEqual(reported, repeats)

    def test_the_output_folder_is_never_measured_as_input(self):
        work = tempfile.mkdtemp(dir=self.dir)
        for path in self.bmp:
            shutil.copy(path, work)
        out = os.path.join(work, "features")
        first = run(["batch", "--out", out, "--charts", "--jsonl", "-", work])
        again = run(["batch", "--out", out, "--charts", "--jsonl", "-", work])
        self.assertEqual(first.returncode, 0, first.stderr)
        self.assertEqual(len(jsonl(first.stdout)), 3)
        self.assertEqual(again.stdout, first.stdout)

    def test_links_to_folders_are_not_followed(self):
        work = tempfile.mkdtemp(dir=self.dir)
        os.makedirs(os.path.join(work, "set", "sub"))
        shutil.copy(self.bmp[0], os.path.join(work, "set", "one.bmp"))
        shutil.copy(self.bmp[1], os.path.join(work, "set", "sub", "two.bmp"))
        os.symlink("..", os.path.join(work, "set", "sub", "up"))        # a loop
        os.symlink("../sub", os.path.join(work, "set", "sub", "again"))  # another one
        os.symlink(os.path.join(work, "set", "one.bmp"), os.path.join(work, "set", "sub", "linked.bmp"))
        result = run(["batch", os.path.join(work, "set")])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([os.path.relpath(r["path"], work) for r in jsonl(result.stdout)],
                         ["set/one.bmp", "set/sub/linked.bmp", "set/sub/two.bmp"])

    @unittest.skipUnless(shutil.which("setpriv"), "needs setpriv to run as another user")
    def test_an_unreadable_folder_is_a_failed_record_with_the_reason(self):
        work = tempfile.mkdtemp(dir=self.dir)
        os.chmod(self.dir, 0o755)
        os.chmod(work, 0o755)
        os.makedirs(os.path.join(work, "set", "locked"))
        shutil.copy(self.bmp[0], os.path.join(work, "set", "a.bmp"))
        shutil.copy(self.bmp[0], os.path.join(work, "set", "locked", "b.bmp"))
        os.chmod(os.path.join(work, "set"), 0o755)
        os.chmod(os.path.join(work, "set", "a.bmp"), 0o644)
        os.chmod(os.path.join(work, "set", "locked"), 0o000)
        nobody = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", CLI, "batch"]
        for target in (os.path.join(work, "set"), os.path.join(work, "set", "locked")):
            with self.subTest(target=target):
                result = subprocess.run([*nobody, target], capture_output=True, timeout=300)
                self.assertEqual(result.returncode, 1, result.stderr)
                records = jsonl(result.stdout)
                failed = [r for r in records if "error" in r]
                self.assertEqual(len(failed), 1, records)
                self.assertEqual(failed[0]["path"], os.path.join(work, "set", "locked"))
                self.assertIn("Permission denied", failed[0]["error"])
        os.chmod(os.path.join(work, "set", "locked"), 0o755)

    def test_a_name_that_is_not_utf8_gives_valid_records_that_give_the_name_back(self):
        import codecs
        import csv
        import io
        work = tempfile.mkdtemp(dir=self.dir).encode()
        name = os.path.join(work, b"caf\xe9 \\ \xff.bmp")
        shutil.copy(self.bmp[0], name)
        result = subprocess.run([CLI.encode(), b"batch", b"--jsonl", b"-", name], capture_output=True, check=True)
        record = json.loads(result.stdout.decode("utf-8"))
        self.assertEqual(os.fsencode(record["path"]), name)
        result = subprocess.run([CLI.encode(), b"batch", b"--csv", b"-", name], capture_output=True, check=True)
        row = next(csv.DictReader(io.StringIO(result.stdout.decode("utf-8"), newline="")))
        self.assertEqual(codecs.escape_decode(row["path"].encode())[0], name)

    def test_a_name_with_control_characters_quotes_and_backslashes_is_one_valid_line(self):
        work = tempfile.mkdtemp(dir=self.dir).encode()
        name = os.path.join(work, b"\x01 \x1f \t \n \r \" \\ \x7f \xff \xe4\xb8\xad.bmp")
        shutil.copy(self.bmp[0], name)
        result = subprocess.run([CLI.encode(), b"batch", b"--jsonl", b"-", name], capture_output=True)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.split(b"\n")
        self.assertEqual(lines[1:], [b""], "one record on one line: %r" % result.stdout)
        record = json.loads(lines[0].decode("utf-8"))  # strict: a raw control character is refused
        self.assertEqual(os.fsencode(record["path"]), name)
        self.assertGreater(record["area"], 0)

    def test_a_nul_separated_list_an_entry_without_end_and_one_holding_nuls(self):
        listing = subprocess.run(["find", os.path.join(self.data, "a"), "-name", "*.png", "-print0"],
                                 capture_output=True, check=True).stdout
        by_lines = run(["batch", "-"], stdin=listing.replace(b"\0", b"\n"))
        by_nul = run(["batch", "--null", "-"], stdin=listing)
        self.assertEqual(by_nul.returncode, 0, by_nul.stderr)
        self.assertEqual(len(jsonl(by_nul.stdout)), 400)
        self.assertEqual(by_nul.stdout, by_lines.stdout)
        # A list whose separator is missing: one failed record, not a path of megabytes.
        endless = b"x" * 5000 + b"\0" + self.paths[0].encode() + b"\0"
        result = run(["batch", "-0", "-"], stdin=endless)
        self.assertEqual(result.returncode, 1)
        records = jsonl(result.stdout)
        self.assertEqual(len(records), 2)
        self.assertIn("longer than", records[0]["error"])
        self.assertLess(len(records[0]["path"]), 100)
        self.assertEqual(records[1]["path"], self.paths[0])
        # The same list without -0: one entry holding NULs, which names no file;
        # cut at its first NUL it would name a folder, to be entered without end.
        folder = os.path.join(self.data, "a").encode()
        result = run(["batch", "-"], stdin=folder + b"\0" + self.paths[0].encode() + b"\0")
        self.assertEqual(result.returncode, 1)
        records = jsonl(result.stdout)
        self.assertEqual(len(records), 1)
        self.assertIn("NUL byte", records[0]["error"])
        self.assertTrue(records[0]["path"].startswith(folder.decode() + "\0"))

    def test_a_killed_run_resumes_to_the_lines_of_a_single_run(self):
        work = tempfile.mkdtemp(dir=self.dir)
        whole = os.path.join(work, "whole.jsonl")
        subprocess.run([CLI, "batch", "--jsonl", whole, self.data], check=True)
        with open(whole, "rb") as f:
            expected = f.read()
        killed = os.path.join(work, "killed.jsonl")
        process = subprocess.Popen([CLI, "batch", "--jobs", "1", "--jsonl", killed, self.data])
        import time
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline and (not os.path.exists(killed) or os.path.getsize(killed) < 20000):
            time.sleep(0.005)
        process.kill()
        process.wait()
        self.assertLess(os.path.getsize(killed), len(expected), "the run ended before it could be killed")
        with open(killed, "ab") as f:
            f.write(b'{"path":"torn')  # a line cut off however the kill fell
        resumed = run(["batch", "--resume", "--jsonl", killed, self.data])
        self.assertEqual(resumed.returncode, 0, resumed.stderr)
        with open(killed, "rb") as f:
            self.assertEqual(f.read(), expected)
        # Another run's file is refused, not continued: other inputs, another
        # road, grey levels; and the file is left as it was, a torn last line
        # and all.
        with open(killed, "ab") as f:
            f.write(b'{"path":"torn')
        expected += b'{"path":"torn'
        for args in ([os.path.join(self.data, "b")], ["--road", "normalise threshold 128", self.data],
                     ["--road", "normalise threshold otsu thin", self.data],
                     ["--road", "normalise", "--allow-grey", self.data]):
            with self.subTest(args=args):
                other = run(["batch", "--resume", "--jsonl", killed, *args])
                self.assertEqual(other.returncode, 1)
                self.assertIn(b"does not continue this run", other.stderr)
                with open(killed, "rb") as f:
                    self.assertEqual(f.read(), expected)

    def test_resume_with_feature_files_skips_complete_pictures_and_clears_leftovers(self):
        out = os.path.join(tempfile.mkdtemp(dir=self.dir), "out")
        pictures_ = self.paths[:5]
        subprocess.run([CLI, "batch", "--out", out, *pictures_], check=True)
        first = os.path.join(out, "%2F", os.path.relpath(pictures_[0], "/"))
        second = os.path.join(out, "%2F", os.path.relpath(pictures_[1], "/"))
        os.remove(os.path.join(second, "area.txt"))
        leftover = os.path.join(second, "Y.txt.part-999-1-0")
        open(leftover, "w").close()
        before = os.stat(os.path.join(first, "X.txt")).st_mtime_ns
        result = run(["batch", "--resume", "--out", out, *pictures_])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(os.path.isfile(os.path.join(second, "area.txt")))
        self.assertFalse(os.path.exists(leftover))
        self.assertEqual(os.stat(os.path.join(first, "X.txt")).st_mtime_ns, before)

class Endings(Pictures):
    """How a run ends when it cannot go as a new user meant: stopped with
    Ctrl-C, given a folder with nothing to measure, given a picture past the
    size limit."""

    def test_ctrl_c_ends_the_bar_and_says_how_many_records_were_written_and_how_to_go_on(self):
        import pty
        import re
        import signal
        work = tempfile.mkdtemp(dir=self.dir)
        records, table, out = (os.path.join(work, name) for name in ("records.jsonl", "records.csv", "out"))
        # Large pictures, so that one worker is still busy when the bar first
        # shows (a tenth of a second in) however fast the machine is.
        data, count, side = os.path.join(work, "large"), 200, 800
        os.makedirs(data)
        paper, ink = b"\xf0" * 3, b"\x20" * 3
        across = paper * (side // 3) + ink * (side // 3) + paper * (side - 2 * (side // 3))
        large = pictures.png_of_rows(side, side, (across if side // 3 <= y < side // 2 else paper * side
                                                  for y in range(side)))
        for number in range(count):
            with open(os.path.join(data, "large%03d.png" % number), "wb") as f:
                f.write(large)
        whole = run(["batch", "--jsonl", "-", data]).stdout
        resume = "; run the same command with --resume to continue"
        for outputs, hint in [(["--jsonl", records], resume), (["--out", out], resume), (["--csv", table], ""),
                              (["--jsonl", records, "--csv", table], "")]:
            with self.subTest(outputs=outputs):
                command = [CLI, "batch", "--jobs", "1", *outputs, data]
                main, terminal = pty.openpty()
                process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                           stderr=terminal)
                os.close(terminal)
                stopped = False

                def stop_once_the_bar_is_up(shown):
                    nonlocal stopped
                    if not stopped and b"] " in shown:
                        process.send_signal(signal.SIGINT)
                        stopped = True
                shown = read_terminal(main, stop_once_the_bar_is_up)
                process.wait(timeout=120)
                self.assertEqual(process.returncode, 130, shown)
                # The bar's line ended, the summary, and the last word on a line of its own.
                lines = shown.decode().replace("\r\n", "\n").split("\n")
                self.assertEqual(lines[-1], "", shown)
                self.assertIn("/%d " % count, lines[-4])
                self.assertRegex(lines[-3], r"^\d+ pictures, 0 failed, ")
                said = re.fullmatch(r"charcell-cli batch: stopped; (\d+) records written" + re.escape(hint), lines[-2])
                self.assertTrue(said, lines[-2:])
                written = int(said.group(1))
                self.assertTrue(0 < written < count, written)
                self.assertEqual(lines[-3].split()[0], str(written))
                if "--jsonl" in outputs:
                    with open(records, "rb") as f:
                        self.assertEqual(f.read(), b"".join(whole.splitlines(keepends=True)[:written]))
                if "--csv" in outputs:
                    with open(table, "rb") as f:
                        self.assertEqual(f.read().count(b"\r\n"), 1 + written)
                if "--out" in outputs:
                    done = sum("area.txt" in files for _, _, files in os.walk(out))
                    self.assertEqual(done, written)
                if hint:
                    # What it says works: the same command with --resume ends the run.
                    resumed = subprocess.run(command + ["--resume"], capture_output=True, timeout=300)
                    self.assertEqual(resumed.returncode, 0, resumed.stderr)
                    if "--jsonl" in outputs:
                        with open(records, "rb") as f:
                            self.assertEqual(f.read(), whole)

    def test_a_folder_with_nothing_to_measure_is_named_and_ends_the_run_with_status_one(self):
        work = tempfile.mkdtemp(dir=self.dir)
        os.makedirs(os.path.join(work, "empty"))
        os.makedirs(os.path.join(work, "notes", "deeper"))
        with open(os.path.join(work, "notes", "read-me.txt"), "w") as f:
            f.write("no pictures here")
        os.makedirs(os.path.join(work, "nested", "inner"))
        shutil.copy(self.bmp[0], os.path.join(work, "nested", "inner", "a.bmp"))
        for inputs, stdin, records, named in [
                (["empty/"], b"", 0, ["empty/"]),
                (["notes"], b"", 0, ["notes"]),
                (["-"], b"./empty\n", 0, ["./empty"]),
                ([self.bmp[0], "empty", "nested", "notes"], b"", 2, ["empty", "notes"]),
                (["nested"], b"", 1, [])]:
            with self.subTest(inputs=inputs):
                result = run(["batch", "--jsonl", "-", *inputs], stdin=stdin, cwd=work)
                self.assertEqual(result.returncode, 1 if named else 0)
                self.assertEqual(result.stderr.decode(),
                                 "".join("charcell-cli batch: no pictures or samples found in %s\n" % n for n in named))
                self.assertEqual(len(jsonl(result.stdout)), records)

    def test_a_picture_past_the_size_limit_gets_one_message_whatever_its_format(self):
        from PIL import Image
        work = tempfile.mkdtemp(dir=self.dir)
        paths = []
        for name, mode, options in [("big.bmp", "1", {}), ("big.jpg", "L", {}), ("big.png", "1", {}),
                                    ("big.gif", "1", {}), ("big.tif", "1", {"compression": "tiff_deflate"}),
                                    ("big.pgm", "L", {})]:
            paths.append(os.path.join(work, name))
            Image.new(mode, (6000, 6000), 255).save(paths[-1], **options)
        message = ("The picture is too large to open: 6000 x 6000 pixels, more than the 5792 x 5792 a picture may "
                   "have. Scale it down first.")
        result = run(["batch", "--jsonl", "-", *paths])
        self.assertEqual(result.returncode, 1)
        self.assertEqual([(r["path"], r["error"]) for r in jsonl(result.stdout)], [(p, message) for p in paths])
        for path in paths[:3]:
            with self.subTest(path=path):
                opened = run(["open", path])
                self.assertEqual((opened.returncode, opened.stderr.decode()), (1, "charcell-cli: %s\n" % message))


class Containers(unittest.TestCase):
    """Data sets as they come: one labelled record a sample, the record the
    same pixels give as a bitmap file."""

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp()
        subprocess.run([sys.executable, os.path.join(SOURCE, "tests", "support", "containers.py"), cls.dir],
                       check=True)
        with open(os.path.join(cls.dir, "manifest.json")) as f:
            cls.manifest = json.load(f)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    def test_every_sample_gives_its_labelled_record_equal_to_its_pixels_as_a_bitmap(self):
        import jsonschema
        with open(os.path.join(SOURCE, "docs", "record.schema.json")) as f:
            schema = json.load(f)
        kinds = {".gnt", "idx3", "ETL8B", "ETL9B", "ETL8G", "ETL9G", ".tar"}
        self.assertEqual({k for k in kinds if any(k in name for name in self.manifest)}, kinds)
        for container, samples in self.manifest.items():
            with self.subTest(container=container):
                result = run(["batch", "--jsonl", "-", "--road", "normalise threshold otsu thin", container],
                             cwd=self.dir)
                self.assertEqual(result.returncode, 0, result.stderr)
                records = jsonl(result.stdout)
                self.assertEqual(len(records), len(samples))
                for record in records:
                    jsonschema.validate(record, schema)
                bitmaps = run(["batch", "--jsonl", "-", "--road", "normalise threshold otsu thin",
                               *[sample["expected"] for sample in samples]], cwd=self.dir)
                for record, sample, alone in zip(records, samples, jsonl(bitmaps.stdout)):
                    self.assertEqual(record["path"], container)
                    for key in ("index", "label", "label_code"):
                        self.assertEqual(record[key], sample[key], key)
                    measured = {k: v for k, v in record.items() if k not in ("path", "index", "label", "label_code")}
                    self.assertEqual(measured, {k: v for k, v in alone.items() if k != "path"}, sample)

    def test_containers_in_folders_csv_and_feature_folders(self):
        everything = run(["batch", "--jsonl", "-", "."], cwd=self.dir)
        self.assertEqual(everything.returncode, 0, everything.stderr)
        indexed = [r for r in jsonl(everything.stdout) if "index" in r]
        self.assertEqual(len(indexed), sum(len(s) for s in self.manifest.values()))
        out = os.path.join(self.dir, "features")
        container, samples = next(iter(self.manifest.items()))
        result = run(["batch", "--csv", "-", "--out", out, container], cwd=self.dir)
        self.assertEqual(result.returncode, 0, result.stderr)
        import csv
        import io
        rows = list(csv.DictReader(io.StringIO(result.stdout.decode("utf-8"), newline="")))
        self.assertEqual([(r["index"], r["label"], r["label_code"]) for r in rows],
                         [(str(s["index"]), s["label"], s["label_code"]) for s in samples])
        for sample in samples:
            with open(os.path.join(out, container, str(sample["index"]), "area.txt"), "rb") as f:
                self.assertIn(rows[sample["index"]]["area"].encode(), f.read())

    def test_a_label_is_the_same_in_csv_as_in_json(self):
        """Labels are data: a backslash in one is written as it is in CSV,
        as JSON and Python give it; only the fields that name files keep
        their reversible escapes."""
        import csv
        import io
        sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
        import containers
        work = tempfile.mkdtemp()  # not among the container set the other tests search
        self.addCleanup(shutil.rmtree, work)
        labels = ["\\alpha", "a\\b\\", "\\x41", "\\\\"]
        members = []
        for i, label in enumerate(labels):
            members.append(("s/%04d.bmp" % i, pictures.bmp_bytes(30, 40, pictures.character(i, 30, 40))))
            text = label.encode() if i % 2 else json.dumps({"label": label}).encode()
            members.append(("s/%04d.%s" % (i, "txt" if i % 2 else "json"), text))
        shard = os.path.join(work, "back\\slash.tar")
        with open(shard, "wb") as f:
            f.write(containers.tar_shard(members))
        # A GNT tag that is a backslash (5C 00), and GBK characters whose
        # second byte is one (乗 815C, 俓 825C).
        gnt = os.path.join(work, "back\\slash.gnt")
        with open(gnt, "wb") as f:
            for i, character in enumerate("\\乗俓"):
                f.write(containers.gnt_sample(containers.gbk_tag(character), 20, 24,
                                              containers.character_levels(i, 20, 24)))
        import codecs
        cases = [(shard, labels, None), (gnt, ["\\", "乗", "俓"], ["5C00", "815C", "825C"])]
        for container, expected, codes in cases:
            with self.subTest(container=container):
                json_records = jsonl(run(["batch", "--jsonl", "-", container]).stdout)
                rows = list(csv.DictReader(io.StringIO(run(["batch", "--csv", "-", container]).stdout.decode(),
                                                       newline="")))
                self.assertEqual([r["label"] for r in json_records], expected)
                self.assertEqual([r["label"] for r in rows], expected)
                self.assertEqual([r["label_code"] for r in rows], [r.get("label_code", "") for r in json_records])
                if codes:
                    self.assertEqual([r["label_code"] for r in json_records], codes)
                # The path still comes back whole through its escapes.
                self.assertEqual({codecs.escape_decode(r["path"].encode())[0] for r in rows}, {container.encode()})

    def test_a_broken_container_keeps_the_samples_before_and_fails_the_rest_with_reasons(self):
        container = next(name for name in self.manifest if name.endswith(".gnt"))
        with open(os.path.join(self.dir, container), "rb") as f:
            whole = f.read()
        cut = os.path.join(tempfile.mkdtemp(), "cut.gnt")
        with open(cut, "wb") as f:
            f.write(whole[:len(whole) - 100])
        result = run(["batch", "--jsonl", "-", cut, self.manifest[container][0]["expected"]], cwd=self.dir)
        self.assertEqual(result.returncode, 1)
        records = jsonl(result.stdout)
        samples = len(self.manifest[container])
        self.assertEqual([r.get("index") for r in records], list(range(samples)) + [None])
        self.assertNotIn("error", records[samples - 2])
        self.assertIn("error", records[samples - 1])
        self.assertIn(b"cut.gnt sample %d: " % (samples - 1), result.stderr)
        shutil.rmtree(os.path.dirname(cut))

    def test_a_tar_shard_cut_short_keeps_the_samples_before_the_cut_with_their_labels(self):
        """A cut before a shard's end blocks fails the sample it fell in (the
        one before, when it fell between two: that one's members may have
        gone on) and says where the archive ends; the samples before it keep
        their records, labels and all, and nothing after it is guessed at."""
        import tarfile
        shard = next(name for name in self.manifest if name.endswith("000000.tar"))
        whole = jsonl(run(["batch", "--jsonl", "-", shard], cwd=self.dir).stdout)
        with open(os.path.join(self.dir, shard), "rb") as f:
            data = f.read()
        with tarfile.open(os.path.join(self.dir, shard)) as tar:
            members = tar.getmembers()
            end = tar.offset + 1024  # after the last member, the two empty blocks
        first_picture, first_label, second_picture, second_label = members[:4]
        cases = [("within the first picture's padding", first_picture.offset_data + first_picture.size + 10, 0),
                 ("between the first picture and its label", first_label.offset, 0),
                 ("between two samples", second_picture.offset, 0),
                 ("within the second sample's label", second_label.offset_data + 1, 1),
                 ("within a long name's extended header", members[6].offset + 600, 2),
                 ("within the end blocks", end - 512, 3),
                 ("before the end blocks", end - 1024, 3)]
        folder = tempfile.mkdtemp()
        cut = os.path.join(folder, "cut.tar")
        for what, at, failed in cases:
            with self.subTest(what):
                with open(cut, "wb") as f:
                    f.write(data[:at])
                result = run(["batch", "--jsonl", "-", cut])
                self.assertEqual(result.returncode, 1, result.stderr)
                records = jsonl(result.stdout)
                self.assertEqual([{**r, "path": shard} for r in records[:-1]], whole[:failed])
                self.assertEqual(set(records[-1]), {"path", "index", "error"})
                self.assertEqual(records[-1]["index"], failed)
                self.assertTrue(records[-1]["error"].startswith("The archive ends at byte %d, " % at), records[-1])
                self.assertIn(("cut.tar sample %d: The archive ends at byte %d, " % (failed, at)).encode(),
                              result.stderr)
        shutil.rmtree(folder)

    def test_etl_files_are_known_by_the_names_the_database_ships_them_with(self):
        """Files named after an ETL set that are not its files (the archive
        a user downloads, a read-me) are what their names make them: passed
        over in a folder, refused as pictures when named, as any file of
        such a name is. A file of the set that is not a whole number of
        records gives its failure alone."""
        with open(os.path.join(self.dir, "etl", "ETL9B_1"), "rb") as f:
            etl = f.read()
        folder = tempfile.mkdtemp()
        files = {"ETL9B_2": etl, "ETL9B_3": etl[:-100], "ETL9B.zip": etl, "ETL9B_README.txt": b"ETL9B\n",
                 "ETL9B_01": etl, "other.zip": etl, "other.txt": b"ETL9B\n", "other": etl}
        for name, content in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)
        samples = len(self.manifest["etl/ETL9B_1"])
        cut = {"path": os.path.join(folder, "ETL9B_3"), "index": 0,
               "error": "The file's %d bytes are not a whole number of 576-byte records." % (len(etl) - 100)}
        found = jsonl(run(["batch", "--jsonl", "-", folder]).stdout)
        self.assertEqual([(r["path"], r["index"]) for r in found[:-1]],
                         [(os.path.join(folder, "ETL9B_2"), i) for i in range(samples)])
        self.assertEqual(found[-1], cut)
        for name, like in [("ETL9B.zip", "other.zip"), ("ETL9B_README.txt", "other.txt"), ("ETL9B_01", "other")]:
            with self.subTest(name):
                named, other = jsonl(run(["batch", "--jsonl", "-", name, like], cwd=folder).stdout)
                self.assertEqual(named, {"path": name, "error": other["error"].replace(like, name)})
        shutil.rmtree(folder)

    def test_a_damaged_gzipped_file_is_named_in_its_failure_as_given(self):
        """zlib's words for a damaged file, with the file as the user named
        it and nothing of the process (zlib names it by its descriptor)."""
        idx = next(name for name in self.manifest if "idx3" in name)
        labels = idx.replace("images-idx3", "labels-idx1")
        work = tempfile.mkdtemp()
        os.mkdir(os.path.join(work, "set"))
        for damaged in (idx, labels):
            with self.subTest(damaged):
                for name in (idx, labels):
                    with open(os.path.join(self.dir, name), "rb") as f:
                        data = bytearray(f.read())
                    if name == damaged:
                        data[-8] ^= 0x5A  # the trailer's checksum
                    with open(os.path.join(work, "set", os.path.basename(name)), "wb") as f:
                        f.write(data)
                given = os.path.join("set", os.path.basename(idx))
                [record] = jsonl(run(["batch", "--jsonl", "-", given], cwd=work).stdout)
                self.assertEqual(record["error"], "Cannot read the compressed file set/%s: incorrect data check."
                                 % os.path.basename(damaged))
        shutil.rmtree(work)

    def test_the_progress_bar_counts_the_records_the_run_gives(self):
        """On a terminal the bar's total is the run's records, counted as the
        run walks the inputs: each sample of a container, a file given again
        not at all; the last bar shows every one of them done."""
        import pty
        import re
        gnt = next(name for name in self.manifest if name.endswith(".gnt"))
        idx = next(name for name in self.manifest if "idx3" in name)
        picture = pictures.write_pictures(os.path.join(self.dir, "progress"), 1, "bmp", 40, 60)[0]
        cases = [
            ([gnt], len(self.manifest[gnt])),
            ([gnt, idx], len(self.manifest[gnt]) + len(self.manifest[idx])),
            ([picture, gnt, picture, gnt], 1 + len(self.manifest[gnt])),
            ([os.path.dirname(gnt)], None),
        ]
        for inputs, records in cases:
            with self.subTest(inputs=inputs):
                main, terminal = pty.openpty()
                process = subprocess.Popen([CLI, "batch", "--jsonl", os.devnull, *inputs], stdin=subprocess.DEVNULL,
                                           stdout=subprocess.DEVNULL, stderr=terminal, cwd=self.dir)
                os.close(terminal)
                shown = read_terminal(main)
                process.wait(timeout=300)
                bars = re.findall(rb"\] (\d+)/(\d+) ", shown)
                self.assertTrue(bars, shown)
                done, total = map(int, bars[-1])
                summary = re.search(rb"(\d+) pictures, \d+ failed", shown)
                if records is None:  # a folder: as many as the run wrote
                    records = int(summary.group(1))
                self.assertEqual((done, total, int(summary.group(1))), (records, records, records), shown)

    def test_labels_from_folders_and_a_label_map(self):
        work = tempfile.mkdtemp(dir=self.dir)
        for folder in ("U+6C38", "plain"):
            os.makedirs(os.path.join(work, folder))
            shutil.copy(os.path.join(self.dir, self.manifest[next(iter(self.manifest))][0]["expected"]),
                        os.path.join(work, folder, "0001.bmp"))
        result = run(["batch", "--label-from-folder", work])
        self.assertEqual([r["label"] for r in jsonl(result.stdout)], ["永", "plain"])
        idx = next(name for name in self.manifest if "idx3" in name)
        names = os.path.join(work, "names.txt")
        with open(names, "w") as f:
            f.write("".join("class %d\n" % i for i in range(10)))
        mapped = run(["batch", "--label-map", names, idx], cwd=self.dir)
        self.assertEqual([(r["label"], r["label_code"]) for r in jsonl(mapped.stdout)],
                         [("class " + s["label_code"], s["label_code"]) for s in self.manifest[idx]])
        # A map as Notepad saves it: its byte-order mark is no part of class 0's name.
        with open(names, "wb") as f:
            f.write(b"\xef\xbb\xbf" + "".join("類 %d\r\n" % i for i in range(10)).encode())
        marked = run(["batch", "--label-map", names, idx], cwd=self.dir)
        self.assertEqual([r["label"] for r in jsonl(marked.stdout)],
                         ["類 " + s["label_code"] for s in self.manifest[idx]])
        # A file without end is refused before it fills memory.
        endless = run(["batch", "--label-map", "/dev/zero", idx], cwd=self.dir)
        self.assertEqual(endless.returncode, 2)
        self.assertIn(b"--label-map /dev/zero is larger than a map of class names can be", endless.stderr)


class QtGuiOnDemand(Pictures):
    """Qt GUI (its image readers, the chart painter) is loaded only when a run
    needs it, from the program's own library beside it."""

    def assert_refused_with(self, program, reason):
        """A bitmap is measured, a PNG named or found in a folder fails with the reason."""
        folder = tempfile.mkdtemp(dir=self.dir)
        shutil.copy(self.bmp[0], os.path.join(folder, "a.bmp"))
        shutil.copy(self.paths[0], os.path.join(folder, "b.png"))
        for inputs in ([self.bmp[0], self.paths[0]], [folder]):
            result = subprocess.run([program, "batch", *inputs], capture_output=True, timeout=300)
            self.assertEqual((result.returncode, result.stderr.count(b"\n")), (1, 2), result.stderr)  # and the summary
            measured, refused = jsonl(result.stdout)
            self.assertEqual(measured["width"], 60)
            self.assertTrue(refused["path"].endswith(".png"), refused)
            self.assertTrue(refused["error"].startswith(reason), refused["error"])

    def test_a_broken_png_says_why_in_its_record_and_nothing_of_the_reader_on_standard_error(self):
        with open(self.paths[0], "rb") as f:
            png = f.read()
        crc_at = 8 + 4 + 4 + 13  # the header chunk's checksum
        broken = {
            "cut.png": (png[:len(png) // 2], "passes the end of the file"),
            "crc.png": (png[:crc_at] + bytes([png[crc_at] ^ 1]) + png[crc_at + 1:], "IHDR at byte 8 is damaged (CRC)"),
            "no-end.png": (png[:-12], "ends before its end chunk"),
        }
        folder = tempfile.mkdtemp(dir=self.dir)
        for name, (content, _) in broken.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)
        result = run(["batch", folder])
        self.assertEqual(result.returncode, 1)
        records = {os.path.basename(r["path"]): r["error"] for r in jsonl(result.stdout)}
        for name, (_, reason) in broken.items():
            self.assertIn("cannot be read. (the PNG", records[name])
            self.assertIn(reason, records[name])
        lines = result.stderr.decode().splitlines()
        self.assertTrue(all(line.startswith("charcell-cli batch: ") for line in lines[:-1]), lines)
        self.assertEqual(len(lines), 4, lines)  # one a picture and the summary

    def test_a_library_cut_short_or_of_another_build_is_refused_before_it_is_used(self):
        folder = tempfile.mkdtemp(dir=self.dir)
        program = os.path.join(folder, "charcell-cli")
        shutil.copy(CLI, program)
        library = os.path.join(folder, "libcharcell-qt.so")
        with open(os.path.join(os.path.dirname(CLI), "libcharcell-qt.so"), "rb") as f:
            whole = f.read()
        with open(library, "wb") as f:
            f.write(whole[:len(whole) * 2 // 3])
        self.assert_refused_with(program, "Qt GUI's part of this program cannot be loaded (%s is cut short: "
                                 % library)
        # A library of an older build: the same entry, another interface.
        source = os.path.join(folder, "older.cpp")
        with open(source, "w") as f:
            f.write('extern "C" const char* charcell_qt_gui_interface() { return "interface 1.40"; }\n'
                    'extern "C" const void* charcell_qt_gui_functions() { return nullptr; }\n')
        subprocess.run(["g++", "-shared", "-fPIC", "-o", library, source], check=True)
        self.assert_refused_with(program, "Qt GUI's part of this program cannot be loaded (%s is of another "
                                 "build: its interface is interface 1.40, this program's interface " % library)

    def loaded_libraries(self, args):
        result = run(args, env=dict(bare_environment(), LD_DEBUG="files"))
        return result, result.stderr.decode(errors="replace")

    def test_qt_gui_is_loaded_only_for_other_kinds_of_picture_and_for_charts(self):
        out = tempfile.mkdtemp(dir=self.dir)
        jpeg = os.path.join(out, "q.jpg")
        run(["open", self.bmp[0], "save-jpeg", jpeg], env=bare_environment())
        records = os.path.join(out, "records")
        os.makedirs(records)
        # Every kind of output a batch over BMP and JPEG files writes: records
        # to standard output or into files (whose names are asked whether
        # they are a picture's), CSV, feature folders.
        for args, loads in [(["batch", *self.bmp], False),
                            (["batch", "--jsonl", os.path.join(records, "r.jsonl"), *self.bmp, jpeg], False),
                            (["batch", "--csv", os.path.join(records, "r.csv"), "--jsonl", os.path.join(records, "r.x"),
                              os.path.dirname(self.bmp[0]), jpeg], False),
                            (["batch", "--out", os.path.join(records, "features"), "--csv", "-", *self.bmp], False),
                            (["open", self.bmp[0], "normalise", "threshold", "otsu", "features"], False),
                            (["batch", self.paths[0]], True),
                            (["open", self.bmp[0], "features", "save-features", out], True)]:
            with self.subTest(args=args[:2]):
                result, log = self.loaded_libraries(args)
                self.assertEqual(result.returncode, 0, log[-2000:])
                self.assertEqual("file=libQt6Gui" in log, loads)
        self.assertTrue(os.path.isfile(os.path.join(out, "X.bmp")))

    def test_a_run_whose_workers_are_the_first_to_use_qt_ends_cleanly(self):
        # Qt once took the first worker for its main thread and read its freed
        # data at exit: with these pictures the heap was corrupted in more than
        # half of the runs.
        paths = pictures.write_pictures(tempfile.mkdtemp(dir=self.dir), 4, "png", 37, 61)
        for attempt in range(15):
            result = run(["batch", "--jobs", "2", "--road", "normalise threshold 128 thin", *paths])
            self.assertEqual((result.returncode, result.stderr), (0, b""), "run %d" % attempt)
            self.assertEqual(len(jsonl(result.stdout)), 4)

    def test_starting_qt_for_the_charts_leaves_the_failures_worded_as_in_every_other_run(self):
        """Qt's application object, started for the charts, sets the user's
        locale for the whole process; the system's reasons in the records
        stay the C library's own words, as in a run without charts and in
        Python."""
        locales = tempfile.mkdtemp(dir=self.dir)
        made = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(locales, "de_DE.UTF-8")],
                              capture_output=True)
        self.assertIn(made.returncode, (0, 1), made.stderr)  # 1: made, with warnings
        env = {k: v for k, v in bare_environment().items() if not k.startswith("LC_")}
        env.update(LOCPATH=locales, LANG="de_DE.UTF-8")
        german = subprocess.run([sys.executable, "-c", "import locale, os; locale.setlocale(locale.LC_ALL, ''); "
                                 "print(os.strerror(2))"], env=env, capture_output=True, text=True)
        self.assertNotIn("No such file", german.stdout, "the locale must word the system's reasons otherwise")
        missing = os.path.join(self.dir, "missing.bmp")
        plain = run(["batch", "--jsonl", "-", missing], env=env)
        charts = run(["batch", "--jsonl", "-", "--out", tempfile.mkdtemp(dir=self.dir), "--charts", missing], env=env)
        self.assertEqual(jsonl(charts.stdout), jsonl(plain.stdout))
        self.assertEqual(jsonl(plain.stdout)[0]["error"], "Cannot open file %s: No such file or directory." % missing)

    def test_without_its_qt_gui_library_a_program_says_so_and_still_measures_bitmaps(self):
        alone = os.path.join(tempfile.mkdtemp(dir=self.dir), "charcell-cli")
        shutil.copy(CLI, alone)
        # Named, or found in a folder by workers that are the first to ask
        # which names are pictures.
        folder = tempfile.mkdtemp(dir=self.dir)
        shutil.copy(self.bmp[0], os.path.join(folder, "a.bmp"))
        shutil.copy(self.paths[0], os.path.join(folder, "b.png"))
        for inputs in ([self.bmp[0], self.paths[0]], [folder]):
            with self.subTest(inputs=inputs):
                result = subprocess.run([alone, "batch", *inputs], capture_output=True, timeout=300)
                self.assertEqual(result.returncode, 1, result.stderr)
                measured, refused = jsonl(result.stdout)
                self.assertEqual(measured["width"], 60)
                self.assertTrue(refused["path"].endswith(".png"), refused)
                self.assertTrue(refused["error"].startswith("Qt GUI's part of this program is missing (no "), refused)
                self.assertIn("libcharcell-qt.so", refused["error"])
        self.assert_refused_with(alone, "Qt GUI's part of this program is missing (no ")
        charts = subprocess.run([alone, "open", self.bmp[0], "save-features", os.path.join(self.dir, "none")],
                                capture_output=True, timeout=300)
        self.assertEqual(charts.returncode, 1)
        self.assertTrue(charts.stderr.startswith(b"charcell-cli: Qt GUI's part of this program is missing"),
                        charts.stderr)


class WindowCommandLine(unittest.TestCase):
    """The window program's own words, answered on a terminal that has no
    display, and the pictures it is handed."""

    def window(self, args, env=None):
        return subprocess.run([WINDOW, *args], capture_output=True, env=env or bare_environment(), timeout=60)

    def test_version_and_help_answer_on_standard_output_without_a_display(self):
        for args, expected in [(["--version"], "charcell %s\n" % VERSION), (["--help"], "usage: charcell "),
                               (["-h"], "usage: charcell "), (["picture.bmp", "--help"], "usage: charcell "),
                               (["-platform", "xcb", "--version"], "charcell %s\n" % VERSION)]:
            with self.subTest(args=args):
                result = self.window(args)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                self.assertTrue(result.stdout.decode().startswith(expected), result.stdout)
        self.assertEqual(self.window(["--version"]).stdout.decode(), "charcell %s\n" % VERSION)

    def test_an_unknown_option_is_a_usage_error_in_one_line(self):
        for args, line in [(["--frobnicate"], "charcell: unknown option --frobnicate"),
                           (["-x", "picture.bmp"], "charcell: unknown option -x"),
                           (["picture.bmp", "--open"], "charcell: unknown option --open"),
                           (["-platform"], "charcell: option -platform needs a value"),
                           (["-stlye", "fusion"], "charcell: unknown option -stlye (did you mean -style?)"),
                           (["-reverse=yes"], "charcell: option -reverse takes no value"),
                           (["--version=2"], "charcell: option --version takes no value")]:
            with self.subTest(args=args):
                result = self.window(args)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                error = result.stderr.decode()
                self.assertEqual(error.count("\n"), 1, error)
                self.assertTrue(error.startswith(line + " "), error)

    def test_the_first_picture_named_is_opened_and_no_other(self):
        work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, work)
        folder = os.path.join(work, "pictures")
        first, second = pictures.write_pictures(folder, 2, "bmp", 46, 90)
        dashed = os.path.join(folder, "-style=fusion.bmp")
        shutil.copy(first, dashed)
        # Qt's own option reaches Qt; after "--" a name that Qt would take for one is a picture.
        for run_number, (args, opened, not_opened) in enumerate([
                (["-platform", "offscreen", first, second], first, second),
                (["-platform", "offscreen", "--", "-style=fusion.bmp"], dashed, first)]):
            with self.subTest(args=args):
                env = bare_environment()
                env["XDG_CONFIG_HOME"] = os.path.join(work, "config-%d" % run_number)
                settings = os.path.join(env["XDG_CONFIG_HOME"], "charcell", "charcell.conf")
                window = subprocess.Popen([WINDOW, *args], cwd=folder, env=env,
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                try:
                    kept = ""
                    deadline = time.monotonic() + 60
                    while "recentPictures" not in kept and window.poll() is None and time.monotonic() < deadline:
                        time.sleep(0.1)
                        if os.path.exists(settings):
                            with open(settings) as f:
                                kept = f.read()
                    if window.poll() is not None:
                        self.fail("the window ended: %r" % (window.communicate(),))
                finally:
                    window.kill()
                    window.communicate()
                # QSettings quotes a value that holds "=".
                recent = [line.split("=", 1)[1].strip('"') for line in kept.splitlines()
                          if line.startswith("recentPictures=")]
                self.assertEqual(recent, [opened], kept)
                self.assertNotIn(os.path.basename(not_opened), kept)


if __name__ == "__main__":
    unittest.main(verbosity=2)
