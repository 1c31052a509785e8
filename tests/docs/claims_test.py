"""What the manual pages and docs/ say the programs do, held to what they do.

Each row of CLAIMS is a document, the claim in its words (found in the
document, so that a claim rewritten or deleted fails its row until the row
follows it) and a check that runs the programs and fails when they do
otherwise. A manual page is read as `man` shows it. Run by CTest with
CHARCELL_CLI, CHARCELL_BUILD, CHARCELL_SOURCE and CHARCELL_VERSION in the
environment and the build's module on PYTHONPATH.
"""
import codecs
import csv
import io
import json
import os
import pty
import re
import shutil
import struct
import subprocess
import sys
import tarfile
import tempfile
import unittest

SOURCE = os.environ["CHARCELL_SOURCE"]
BUILD = os.environ["CHARCELL_BUILD"]
CLI = os.environ["CHARCELL_CLI"]
WINDOW = os.path.join(BUILD, "charcell")
VERSION = os.environ["CHARCELL_VERSION"]
sys.path.insert(0, os.path.join(SOURCE, "tests", "support"))
import containers  # noqa: E402
import pictures  # noqa: E402

FEATURE_FILES = {"X.bmp", "Y.bmp", "X.txt", "Y.txt", "Hor.txt", "Ver.txt", "area.txt", "chaincode.txt"}
TEXT_FEATURE_FILES = FEATURE_FILES - {"X.bmp", "Y.bmp"}


def document(name):
    """The document's text with its white space made single spaces; a
    manual page as man shows it, wide enough that no line breaks a word."""
    path = os.path.join(SOURCE, name)
    if name.endswith(".in"):
        shown = subprocess.run(["man", "-l", path], capture_output=True, check=True,
                               env=dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="1000"))
        text = shown.stdout.decode()
    else:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    return " ".join(text.split())


def run(command, cwd, stdin=None, env=None):
    return subprocess.run(command, input=stdin, capture_output=True, cwd=cwd, env=env, timeout=120)


def jsonl(data):
    return [json.loads(line) for line in data.splitlines()]


def csv_rows(data):
    return list(csv.DictReader(io.StringIO(data.decode(), newline="")))


def bmp_header(width, height, bits=24, compression=0, data=b"", palette=b""):
    offset = 54 + len(palette)
    return (struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
            + struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(data), 2835, 2835,
                          len(palette) // 4, 0) + palette + data)


class Claims(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.mkdtemp(prefix="charcell-claims-")
        pictures.write_pictures(os.path.join(cls.work, "pictures"), 3, "bmp", 40, 60)
        pictures.write_pictures(os.path.join(cls.work, "pictures", "png"), 2, "png", 30, 48)
        shutil.copy(os.path.join(cls.work, "pictures", "pic00000.bmp"), os.path.join(cls.work, "a.bmp"))
        shutil.copy(os.path.join(cls.work, "pictures", "pic00001.bmp"), os.path.join(cls.work, "x.bmp"))
        cls.manifest = containers.write_all(os.path.join(cls.work, "data"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def folder(self):
        """A new empty folder of the work folder."""
        return tempfile.mkdtemp(dir=self.work)

    def cli(self, *args, cwd=None, stdin=None, env=None):
        return run([CLI] + list(args), cwd or self.work, stdin, env)

    def batch(self, *args, cwd=None, stdin=None):
        return self.cli("batch", *args, cwd=cwd, stdin=stdin)

    def shell(self, script, cwd=None):
        """A command line as the documents write it, with the build first on the path."""
        env = dict(os.environ, PATH=os.path.dirname(CLI) + os.pathsep + os.environ["PATH"])
        return run(["bash", "-c", "set -euo pipefail\n" + script], cwd or self.work, env=env)

    def test_every_claim_is_in_its_document_and_holds(self):
        texts = {}
        held = set()  # a check that several claims share runs once
        for name, words, check in CLAIMS:
            with self.subTest(document=name, claim=words):
                if name not in texts:
                    texts[name] = document(name)
                self.assertIn(" ".join(words.split()), texts[name], "the claim is not in %s as written" % name)
                if check not in held:
                    check(self)
                    held.add(check)


# ------------------------------------------------------- the replay's checks

def check_version(t):
    shown = t.cli("--version")
    t.assertEqual((shown.returncode, shown.stdout, shown.stderr), (0, ("charcell-cli %s\n" % VERSION).encode(), b""))


def check_help(t):
    short, long_ = t.cli("-h"), t.cli("--help")
    t.assertEqual((short.returncode, long_.returncode), (0, 0))
    t.assertEqual(short.stdout, long_.stdout)
    for word in ("open FILE", "normalise", "threshold N|otsu", "save-features DIR", "save-jpeg FILE", "--verbose"):
        t.assertIn(word, long_.stdout.decode())
    batch = t.batch("--help")
    t.assertEqual(batch.returncode, 0)
    t.assertIn("--jsonl FILE", batch.stdout.decode())


def usage_block(text, first):
    """The indented block of a Markdown page that starts with the line first."""
    lines = text.split("\n")
    start = next(i for i, line in enumerate(lines) if line.strip() == first)
    block = []
    for line in lines[start + 1:]:
        if not line.startswith("      "):
            break
        block.append(line[4:])
    return "\n".join(block)


def command_line_page():
    with open(os.path.join(SOURCE, "docs", "command-line.md"), encoding="utf-8") as f:
        return f.read()


def check_replay_usage(t):
    """Every word with its argument in the page's usage is in --help, and
    every word of --help is in the page's usage."""
    page = usage_block(command_line_page(), "charcell-cli [--verbose] COMMAND [ARG] ...")
    listed = set()
    for line in page.split("\n"):
        if line.startswith("  ") and not line.startswith("   "):
            head = re.split(r"\s{2,}", line.strip())[0]
            listed |= {w.strip() for w in head.split(",") if w.strip()}
    usage = t.cli("--help").stdout.decode()
    words = {" ".join(filter(None, w)) for w in re.findall(r"^  ([a-z][a-z-]*)(?: ([A-Z]+(?:\|[a-z]+)?|N\|otsu))?",
                                                           usage, re.MULTILINE)}
    t.assertEqual(listed, words)


def check_batch_usage(t):
    """Every option with its value in the page's batch usage is in
    `batch --help`, and the other way round."""
    page = usage_block(command_line_page(), "charcell-cli batch [options] INPUT...")
    listed = set(re.findall(r"^  (--?[\w-]+(?:, --?[\w-]+)?(?: \"?[A-Z]+\"?(?:\|-)?)?)", page, re.MULTILINE))
    listed = {re.sub(r"\|-$", "", o) for o in listed if not o.startswith("INPUT")}
    usage = t.batch("--help").stdout.decode()
    options = set(re.findall(r"^  (--?[\w-]+(?:, --?[\w-]+)?(?: \"?[A-Z]+\"?)?)", usage, re.MULTILINE))
    t.assertEqual(listed, options)


def check_otsu_prints(t):
    shown = t.cli("open", "x.bmp", "normalise", "otsu")
    t.assertEqual(shown.returncode, 0)
    proposal = re.fullmatch(rb"otsu (\d+)\n", shown.stdout)
    t.assertTrue(proposal, shown.stdout)
    # The batch's default road binarises at that very proposal.
    t.assertEqual(jsonl(t.batch("x.bmp").stdout)[0]["threshold"], int(proposal.group(1)))


def check_save_features_creates_its_folder(t):
    out = os.path.join(t.folder(), "new")
    shown = t.cli("open", "x.bmp", "normalise", "threshold", "otsu", "features", "chaincode", "save-features", out)
    t.assertEqual((shown.returncode, shown.stderr), (0, b""))
    t.assertEqual(set(os.listdir(out)), FEATURE_FILES)


def check_save_image_is_bmp(t):
    out = os.path.join(t.folder(), "saved.jpg")
    t.assertEqual(t.cli("open", "x.bmp", "normalise", "save-image", out).returncode, 0)
    with open(out, "rb") as f:
        t.assertEqual(f.read(2), b"BM")


def check_save_jpeg_is_jpeg(t):
    out = os.path.join(t.folder(), "saved.bmp")
    t.assertEqual(t.cli("open", "x.bmp", "normalise", "save-jpeg", out).returncode, 0)
    with open(out, "rb") as f:
        t.assertEqual(f.read(3), b"\xff\xd8\xff")


def check_missing_picture_warns_and_goes_on(t):
    out = os.path.join(t.folder(), "f")
    shown = t.cli("normalise", "grey", "save-features", out)
    t.assertEqual(shown.returncode, 0)
    t.assertTrue(shown.stderr, "no warning")
    t.assertEqual(set(os.listdir(out)), FEATURE_FILES, "the run did not go on")


def check_otsu_without_picture_fails(t):
    shown = t.cli("threshold", "otsu")
    t.assertEqual(shown.returncode, 1)
    t.assertTrue(shown.stderr)


def check_empty_save_features_is_quiet(t):
    out = os.path.join(t.folder(), "f")
    shown = t.cli("save-features", out)
    t.assertEqual((shown.returncode, shown.stderr), (0, b""))
    t.assertEqual(set(os.listdir(out)), FEATURE_FILES)


def check_verbose_times_normalising(t):
    quiet = t.cli("open", "x.bmp", "normalise")
    verbose = t.cli("--verbose", "open", "x.bmp", "normalise")
    t.assertEqual((quiet.returncode, quiet.stderr, verbose.returncode), (0, b"", 0))
    t.assertRegex(verbose.stderr.decode(), r"\d")


def check_replay_failure_status(t):
    shown = t.cli("open", "missing.bmp", "normalise")
    t.assertEqual(shown.returncode, 1)
    t.assertIn("missing.bmp", shown.stderr.decode())


def check_usage_error_lines(t):
    for args in (["frobnicate"], ["batch", "--frobnicate", "x.bmp"], ["batch", "--jobs", "many", "x.bmp"]):
        shown = t.cli(*args)
        t.assertEqual((shown.returncode, shown.stdout), (2, b""), args)
        lines = shown.stderr.decode().splitlines()
        t.assertEqual(len(lines), 2, (args, lines))
        t.assertIn("--help", lines[1], args)


def check_clean_run_is_silent(t):
    out = os.path.join(t.folder(), "f")
    for args in (["open", "x.bmp", "normalise", "threshold", "otsu", "features", "chaincode", "save-features", out],
                 ["batch", "--jsonl", os.path.join(out, "r.jsonl"), "pictures"]):
        shown = t.cli(*args)
        t.assertEqual((shown.returncode, shown.stderr), (0, b""), args)


def check_feature_text_files(t):
    out = os.path.join(t.folder(), "f")
    t.cli("open", "x.bmp", "normalise", "threshold", "otsu", "features", "chaincode", "save-features", out)

    def lines(name):
        with open(os.path.join(out, name), "rb") as f:
            data = f.read()
        t.assertEqual(data.count(b"\n"), data.count(b"\r\n"), name)
        return data.split(b"\r\n")

    t.assertEqual(len([x for x in lines("X.txt") if x]), 46)
    t.assertEqual(len([x for x in lines("Y.txt") if x]), 90)
    area = jsonl(t.batch("x.bmp").stdout)[0]["area"]
    t.assertIn("面積".encode("big5"), lines("area.txt")[0])
    t.assertIn(str(area).encode(), b" ".join(lines("area.txt")))


def check_grey_cell_counts_every_pixel(t):
    out = os.path.join(t.folder(), "f")
    t.assertEqual(t.cli("open", "x.bmp", "normalise", "features", "save-features", out).returncode, 0)
    with open(os.path.join(out, "area.txt"), "rb") as f:
        t.assertIn(b"4140", f.read())
    refused = t.batch("--road", "normalise", "x.bmp")
    allowed = t.batch("--road", "normalise", "--allow-grey", "x.bmp")
    t.assertEqual((refused.returncode, allowed.returncode), (2, 0))
    t.assertEqual(jsonl(allowed.stdout)[0]["area"], 4140)


# --------------------------------------------------------- the batch's checks

def check_jobs_bounds(t):
    for jobs, status in (("0", 0), ("64", 0), ("65", 2)):
        t.assertEqual(t.batch("--jobs", jobs, "x.bmp").returncode, status, jobs)
    t.assertIn("(default 0: one a core; at most 64)", " ".join(t.batch("--help").stdout.decode().split()))


def check_default_road(t):
    t.assertEqual(t.batch("pictures").stdout, t.batch("--road", "normalise threshold otsu", "pictures").stdout)
    t.assertNotEqual(t.batch("pictures").stdout, t.batch("--road", "normalise threshold 128", "pictures").stdout)
    t.assertIn('default "normalise threshold otsu"', " ".join(t.batch("--help").stdout.decode().split()))


def check_null_list(t):
    names = sorted(os.path.join("pictures", n) for n in os.listdir(os.path.join(t.work, "pictures"))
                   if n.endswith(".bmp"))
    listed = t.batch("-0", "-", stdin="".join(n + "\0" for n in names).encode())
    t.assertEqual(listed.returncode, 0, listed.stderr)
    t.assertEqual([r["path"] for r in jsonl(listed.stdout)], names)


def check_jsonl_resume(t):
    out = os.path.join(t.folder(), "r.jsonl")
    whole = t.batch("--jsonl", "-", "pictures", "missing.bmp").stdout
    lines = whole.splitlines(keepends=True)
    with open(out, "wb") as f:
        f.write(b"".join(lines[:2]) + lines[2][:10])
    t.assertEqual(t.batch("--resume", "--jsonl", out, "pictures", "missing.bmp").returncode, 1)
    with open(out, "rb") as f:
        t.assertEqual(f.read(), whole)
    # Records of other pictures: refused, and left as they were.
    with open(out, "wb") as f:
        f.write(lines[1])
    refused = t.batch("--resume", "--jsonl", out, "x.bmp")
    t.assertEqual(refused.returncode, 1, refused.stderr)
    t.assertIn("does not continue this run", refused.stderr.decode())
    with open(out, "rb") as f:
        t.assertEqual(f.read(), lines[1])


def check_out_resume(t):
    out = os.path.join(t.folder(), "f")
    t.assertEqual(t.batch("--out", out, "pictures").returncode, 0)
    kept = os.path.join(out, "pictures", "pic00000.bmp", "X.txt")
    gone = os.path.join(out, "pictures", "pic00001.bmp", "Y.txt")
    os.utime(kept, (1, 1))
    os.unlink(gone)
    t.assertEqual(t.batch("--resume", "--out", out, "pictures").returncode, 0)
    t.assertEqual(os.stat(kept).st_mtime, 1, "a picture whose files were all there was measured again")
    t.assertTrue(os.path.isfile(gone))


def check_label_from_folder(t):
    classes = t.folder()
    for name in ("U+6C38", "kana"):
        os.makedirs(os.path.join(classes, name))
        shutil.copy(os.path.join(t.work, "x.bmp"), os.path.join(classes, name, "0001.bmp"))
    shown = t.batch("--label-from-folder", classes)
    t.assertEqual([r["label"] for r in jsonl(shown.stdout)], ["永", "kana"])


def check_label_map(t):
    names = os.path.join(t.folder(), "names.txt")
    with open(names, "w", encoding="utf-8") as f:
        f.write("".join("class %d\n" % i for i in range(10)))
    idx = os.path.join("data", "mnist", "t10k-images-idx3-ubyte.gz")
    shown = t.batch("--label-map", names, idx)
    expected = ["class " + s["label_code"] for s in t.manifest["mnist/t10k-images-idx3-ubyte.gz"]]
    t.assertEqual([r["label"] for r in jsonl(shown.stdout)], expected)


def check_records_to_standard_output(t):
    shown = t.batch("x.bmp", "missing.bmp")
    records = jsonl(shown.stdout)
    t.assertEqual(shown.returncode, 1)
    t.assertEqual(set(records[1]), {"path", "error"})
    t.assertEqual(set(records[0]), {"path", "width", "height", "threshold", "columns", "rows", "centre_column",
                                    "centre_row", "area", "chain_code", "chain_length"})
    t.assertEqual((len(records[0]["columns"]), len(records[0]["rows"])), (46, 90))


def check_sample_fields(t):
    record = jsonl(t.batch(os.path.join("data", "casia", "1001-c.gnt")).stdout)[0]
    t.assertEqual((record["index"], record["label"], record["label_code"]), (0, "啰", "86AA"))
    unlabelled = os.path.join(t.folder(), "x.gnt")
    with open(unlabelled, "wb") as f:
        f.write(containers.gnt_sample(b"\xff\xff", 20, 20, containers.character_levels(1, 20, 20)))
    record = jsonl(t.batch(unlabelled).stdout)[0]
    t.assertEqual((record["index"], record["label"], record["label_code"]), (0, None, "FFFF"))


def check_not_utf8_path(t):
    folder = t.folder().encode()
    name = os.path.join(folder, b"caf\xe9\\.bmp")
    shutil.copy(os.path.join(t.work, "x.bmp"), name)
    shown = run([CLI.encode(), b"batch", name], t.work)
    t.assertEqual(os.fsencode(jsonl(shown.stdout)[0]["path"]), name)
    t.assertIn(b"\\udce9", shown.stdout)
    row = csv_rows(run([CLI.encode(), b"batch", b"--csv", b"-", name], t.work).stdout)[0]
    t.assertEqual(codecs.escape_decode(row["path"].encode())[0], name)


def check_csv_chain_code(t):
    records = jsonl(t.batch("pictures").stdout)
    rows = csv_rows(t.batch("--csv", "-", "pictures").stdout)
    t.assertEqual(len(rows), len(records))
    for record, row in zip(records, rows):
        t.assertEqual(row["chain_code"], "c" + "".join(map(str, record["chain_code"])))
        t.assertEqual([int(d) for d in row["chain_code"][1:]], record["chain_code"])


def check_csv_escapes(t):
    path = os.path.join(t.folder(), "a\\b.gnt")
    with open(path, "wb") as f:
        f.write(containers.gnt_sample(containers.gbk_tag("\\"), 20, 24, containers.character_levels(3, 20, 24)))
    record = jsonl(t.batch(path).stdout)[0]
    row = csv_rows(t.batch("--csv", "-", path).stdout)[0]
    t.assertEqual((record["label"], row["label"]), ("\\", "\\"))
    t.assertEqual(row["path"], path.replace("\\", "\\\\"))


def check_schema_installed(t):
    root = t.folder()
    installed = run(["cmake", "--install", BUILD, "--prefix", "/usr"], t.work, env=dict(os.environ, DESTDIR=root))
    t.assertEqual(installed.returncode, 0, installed.stderr)
    with open(os.path.join(root, "usr", "share", "doc", "charcell", "docs", "record.schema.json"), "rb") as f, \
            open(os.path.join(SOURCE, "docs", "record.schema.json"), "rb") as g:
        t.assertEqual(f.read(), g.read())


def check_python_module_places(t):
    for prefix, folder in (("/usr", "lib/python3/dist-packages"),
                           ("/usr/local", "lib/python%d.%d/dist-packages" % sys.version_info[:2])):
        root = t.folder()
        installed = run(["cmake", "--install", BUILD, "--prefix", prefix], t.work, env=dict(os.environ, DESTDIR=root))
        t.assertEqual(installed.returncode, 0, installed.stderr)
        t.assertTrue(os.path.isfile(os.path.join(root + prefix, folder, "charcell", "__init__.py")), prefix)
    t.assertEqual("%d.%d" % sys.version_info[:2], "3.11", "the page names python3.11")


def check_feature_folder_files(t):
    plain, charts = os.path.join(t.folder(), "f"), os.path.join(t.folder(), "g")
    t.assertEqual(t.batch("--out", plain, "x.bmp").returncode, 0)
    t.assertEqual(t.batch("--out", charts, "--charts", "x.bmp").returncode, 0)
    t.assertEqual(set(os.listdir(os.path.join(plain, "x.bmp"))), TEXT_FEATURE_FILES)
    t.assertEqual(set(os.listdir(os.path.join(charts, "x.bmp"))), FEATURE_FILES)


def check_batch_statuses(t):
    t.assertEqual(t.batch("pictures").returncode, 0)
    failed = t.batch("x.bmp", "missing.bmp")
    t.assertEqual(failed.returncode, 1)
    t.assertIn("error", jsonl(failed.stdout)[1])
    t.assertEqual(t.batch("--frobnicate", "x.bmp").returncode, 2)
    t.assertEqual(t.cli("frobnicate").returncode, 2)


def check_full_disk(t):
    shown = t.batch("--jsonl", "/dev/full", "pictures")
    t.assertEqual(shown.returncode, 1)
    t.assertTrue(shown.stderr)


def big_gnt(t):
    path = os.path.join(t.work, "big.gnt")
    if not os.path.exists(path):
        sample = containers.gnt_sample(containers.gbk_tag("永"), 24, 30, containers.character_levels(0, 24, 30))
        with open(path, "wb") as f:
            f.write(sample * 3000)
    return path


def check_closed_pipe(t):
    big = big_gnt(t)
    shown = run(["bash", "-c", "%s batch --jsonl - %s | head -1 >/dev/null; echo ${PIPESTATUS[0]}" % (CLI, big)],
                t.work)
    t.assertEqual(shown.stdout, b"141\n")
    t.assertEqual(shown.stderr, b"")


def check_summary_only_on_failure_or_terminal(t):
    t.assertEqual(t.batch("--jsonl", os.devnull, "pictures").stderr, b"")
    failed = t.batch("--jsonl", os.devnull, "pictures", "missing.bmp").stderr.decode().splitlines()
    t.assertRegex(failed[-1], r"^6 pictures, 1 failed, ")
    # On a terminal: the bar and the summary, even when all were measured.
    leader, follower = pty.openpty()
    try:
        shown = subprocess.run([CLI, "batch", "--jsonl", os.devnull, "pictures"], stderr=follower,
                               stdout=subprocess.DEVNULL, cwd=t.work, timeout=60)
        os.close(follower)
        follower = None
        seen = b""
        while True:
            try:
                chunk = os.read(leader, 4096)
            except OSError:
                break
            if not chunk:
                break
            seen += chunk
    finally:
        if follower is not None:
            os.close(follower)
        os.close(leader)
    t.assertEqual(shown.returncode, 0)
    t.assertIn(b"5 pictures, 0 failed, ", seen)


def check_outputs_that_are_one_file(t):
    folder = t.folder()
    out = os.path.join(folder, "r.txt")
    for args in (["--jsonl", out, "--csv", out, "x.bmp"], ["--jsonl", "-", "--csv", "/dev/stdout", "x.bmp"],
                 ["--jsonl", "x.bmp", "x.bmp"], ["--jsonl", "pictures/new.png", "pictures"]):
        shown = t.batch(*args)
        t.assertEqual((shown.returncode, shown.stdout), (2, b""), args)
    t.assertFalse(os.path.exists(out) or os.path.exists(os.path.join(t.work, "pictures", "new.png")))


def check_feature_folder_names(t):
    out = t.folder()
    folder = t.folder()
    # sub is a link into another folder: sub/../x.bmp is other/x.bmp.
    os.makedirs(os.path.join(folder, "a"))
    os.makedirs(os.path.join(folder, "deep"))
    os.makedirs(os.path.join(folder, "other", "b"))
    for name in ("a/x.bmp", "x.bmp", "a/50%.bmp", "deep/x.bmp", "other/x.bmp"):
        shutil.copy(os.path.join(t.work, "x.bmp"), os.path.join(folder, name))
    os.symlink(os.path.join(folder, "other", "b"), os.path.join(folder, "sub"))
    absolute = os.path.join(folder, "deep", "x.bmp")
    shown = t.batch("--out", out, "a/x.bmp", absolute, "sub/../x.bmp", "./a//50%.bmp", cwd=folder)
    t.assertEqual(shown.returncode, 0, shown.stderr)
    for made in ("a/x.bmp", "%2F" + absolute, "sub/%2E%2E/x.bmp", "a/50%25.bmp"):
        t.assertEqual(set(os.listdir(os.path.join(out, made))), TEXT_FEATURE_FILES, made)


def check_repeats(t):
    shown = t.batch("x.bmp", "./x.bmp", "pictures/pic00001.bmp")
    t.assertEqual(len(jsonl(shown.stdout)), 2)
    t.assertIn("./x.bmp", shown.stderr.decode())


def check_long_list_entry(t):
    shown = t.batch("-", stdin=("x.bmp\n" + "y" * 4097 + "\n").encode())
    records = jsonl(shown.stdout)
    t.assertEqual((shown.returncode, len(records)), (1, 2))
    t.assertIn("error", records[1])


def check_folders_in_name_order(t):
    shown = jsonl(t.batch("pictures").stdout)
    t.assertEqual([r["path"] for r in shown], ["pictures/pic00000.bmp", "pictures/pic00001.bmp",
                                               "pictures/pic00002.bmp", "pictures/png/pic00000.png",
                                               "pictures/png/pic00001.png"])


def check_parallel_recipe(t):
    folder = t.folder()
    pictures.write_pictures(os.path.join(folder, "data", "a"), 9, "png", 30, 48)
    pictures.write_pictures(os.path.join(folder, "data", "b"), 4, "png", 33, 40)
    recipe = ("find data -name '*.png' | parallel --pipe -N 500 --keep-order \\\n"
              "    charcell-cli batch --jsonl - - > feats.jsonl")
    shown = t.shell(recipe.replace("-N 500", "-N 3"), cwd=folder)
    t.assertEqual(shown.returncode, 0, shown.stderr)
    listed = run(["bash", "-c", "find data -name '*.png'"], folder).stdout
    single = t.batch("--jsonl", "-", "-", cwd=folder, stdin=listed).stdout
    with open(os.path.join(folder, "feats.jsonl"), "rb") as f:
        t.assertEqual(f.read(), single)
    t.assertEqual(single.count(b"\n"), 13)


def check_manual_examples(t):
    folder = t.folder()
    shutil.copy(os.path.join(t.work, "a.bmp"), folder)
    shutil.copytree(os.path.join(t.work, "pictures"), os.path.join(folder, "pictures"))
    shown = t.shell("charcell-cli open a.bmp normalise threshold otsu features chaincode save-features out\n"
                    "charcell-cli batch --jsonl records.jsonl pictures/\n"
                    "charcell-cli batch --resume --jsonl records.jsonl pictures/\n"
                    "find pictures -name '*.png' -print0 | charcell-cli batch -0 --csv table.csv -\n", cwd=folder)
    t.assertEqual(shown.returncode, 0, shown.stderr)
    t.assertEqual(set(os.listdir(os.path.join(folder, "out"))), FEATURE_FILES)
    with open(os.path.join(folder, "records.jsonl"), "rb") as f:
        t.assertEqual(f.read(), t.batch("pictures/", cwd=folder).stdout)
    with open(os.path.join(folder, "table.csv"), "rb") as f:
        t.assertEqual(len(csv_rows(f.read())), 2)


# ---------------------------------------------------------- formats' checks

def check_too_many_pixels(t):
    folder = t.folder()
    for side, refused in ((5793, True), (5792, False)):
        path = os.path.join(folder, "%d.bmp" % side)
        with open(path, "wb") as f:
            f.write(bmp_header(side, side, bits=1, data=b"\0" * (((side + 31) // 32 * 4) * side),
                               palette=b"\0\0\0\0\xff\xff\xff\0"))
        record = jsonl(t.batch(path).stdout)[0]
        t.assertEqual("error" in record, refused, (side, record))


def check_rle_message(t):
    # 8-bit run-length coded, 4 x 20: twelve lines of one run of 4, then a
    # run of 6 on line 12.
    data = b"".join(b"\x04\x01\x00\x00" for _ in range(12)) + b"\x06\x01\x00\x00" + b"\x00\x01"
    path = os.path.join(t.folder(), "rle.bmp")
    with open(path, "wb") as f:
        f.write(bmp_header(4, 20, bits=8, compression=1, data=data, palette=b"\0\0\0\0\xff\xff\xff\0"))
    t.assertEqual(jsonl(t.batch(path).stdout)[0]["error"],
                  "Bitmap image is not valid. (RLE run passes the end of line 12)")


def check_tar_cut_message(t):
    tiny = pictures.bmp_bytes(5, 4, lambda x, y: (20, 20, 20) if x == y else (240, 240, 240))
    t.assertEqual(len(tiny), 118)
    shard = containers.tar_shard([("s/0000.bmp", tiny), ("s/0000.txt", b"a"), ("s/0001.bmp", tiny),
                                  ("s/0001.txt", b"b")], tarfile.USTAR_FORMAT)
    path = os.path.join(t.folder(), "cut.tar")
    with open(path, "wb") as f:
        f.write(shard[:2660])
    records = jsonl(t.batch(path).stdout)
    t.assertEqual(records[-1]["error"],
                  "The archive ends at byte 2660, within the member s/0001.bmp (100 of 118 bytes).")


def check_container_examples(t):
    mnist = os.path.join(t.work, "data", "mnist")
    rows = csv_rows(t.batch("--csv", "-", "t10k-images-idx3-ubyte.gz", cwd=mnist).stdout)
    t.assertEqual([r["label"] for r in rows], [s["label"] for s in t.manifest["mnist/t10k-images-idx3-ubyte.gz"]])
    hwdb = t.folder()
    os.makedirs(os.path.join(hwdb, "HWDB1.1trn_gnt"))
    for name in ("1001-c.gnt", "1002-c.gnt"):
        shutil.copy(os.path.join(t.work, "data", "casia", "1001-c.gnt"), os.path.join(hwdb, "HWDB1.1trn_gnt", name))
    t.assertEqual(t.batch("--jsonl", "out.jsonl", "HWDB1.1trn_gnt/", cwd=hwdb).returncode, 0)
    with open(os.path.join(hwdb, "out.jsonl"), "rb") as f:
        t.assertEqual(len(jsonl(f.read())), 2 * len(t.manifest["casia/1001-c.gnt"]))
    kkanji = os.path.join(t.folder(), "kkanji", "U+6C38")
    os.makedirs(kkanji)
    pictures.write_pictures(kkanji, 1, "png", 30, 40)
    os.rename(os.path.join(kkanji, "pic00000.png"), os.path.join(kkanji, "0001.png"))
    shown = t.batch("--label-from-folder", "kkanji/", cwd=os.path.dirname(os.path.dirname(kkanji)))
    t.assertEqual([(r["path"], r["label"]) for r in jsonl(shown.stdout)], [("kkanji/U+6C38/0001.png", "永")])


def check_sample_is_its_bitmap(t):
    folder = os.path.join(t.work, "data")
    for name, samples in t.manifest.items():
        records = jsonl(t.batch(name, cwd=folder).stdout)
        t.assertEqual([(r["index"], r["label"], r["label_code"]) for r in records],
                      [(s["index"], s["label"], s["label_code"]) for s in samples], name)
        for record, sample in zip(records, samples):
            bitmap = jsonl(t.batch(sample["expected"], cwd=folder).stdout)[0]
            measured = {k: v for k, v in record.items() if k not in ("path", "index", "label", "label_code")}
            t.assertEqual(measured, {k: v for k, v in bitmap.items() if k != "path"}, (name, sample["index"]))


def check_jpeg_cut_short(t):
    folder = t.folder()
    whole = os.path.join(folder, "whole.jpg")
    t.assertEqual(t.cli("open", "x.bmp", "save-jpeg", whole).returncode, 0)
    with open(whole, "rb") as f:
        data = f.read()
    with open(os.path.join(folder, "cut.jpg"), "wb") as f:
        f.write(data[:len(data) // 2])
    t.assertIn("Premature end of JPEG file", jsonl(t.batch("cut.jpg", cwd=folder).stdout)[0]["error"])


def check_file_too_large(t):
    path = os.path.join(t.folder(), "large.bmp")
    with open(path, "wb") as f:
        f.write(bmp_header(40, 60, data=bytes(40 * 3 * 60)))
        f.truncate(256 * 1024 * 1024 + 1)  # sparse: nothing of it need be read
    record = jsonl(t.batch(path).stdout)[0]
    t.assertIn("error", record)


def check_qt_kinds(t):
    from PIL import Image
    folder = t.folder()
    picture = Image.open(os.path.join(t.work, "x.bmp"))
    for kind in ("png", "gif", "tiff", "webp"):
        picture.save(os.path.join(folder, "x." + kind))
    records = jsonl(t.batch(folder).stdout)
    t.assertEqual(sorted(os.path.basename(r["path"]) for r in records if "error" not in r),
                  ["x.gif", "x.png", "x.tiff", "x.webp"])


def check_ink_is_black(t):
    got = python(t, "c = charcell.cell('x.bmp')\n"
                    "r = charcell.measure('x.bmp')\n"
                    "print(json.dumps([int((c == 0).sum()), r['area'], (c == 0).sum(axis=0).tolist(),\n"
                    "                  r['columns'].tolist()]))")
    t.assertEqual(got[0], got[1])
    t.assertEqual(got[2], got[3])


def check_order_whatever_the_workers(t):
    one = t.batch("--jobs", "1", "pictures", "data/casia", "x.bmp").stdout
    t.assertEqual(t.batch("--jobs", "3", "pictures", "data/casia", "x.bmp").stdout, one)
    t.assertEqual(len(jsonl(one)), 5 + 5 + 1)


def check_python_progress_listing_and_frame(t):
    got = python(t, "calls = []\n"
                    "records = charcell.measure_many(['pictures', 'data/casia'], progress=lambda d, n: "
                    "calls.append((d, n)))\n"
                    "f = charcell.frame(['pictures'])\n"
                    "print(json.dumps([calls[-1], len(records), charcell.list_pictures(['pictures', 'data/casia']),\n"
                    "                  f.shape,"
                    "                  list(f.columns[:3]), f.columns[-1], f[f.columns[-1]].iloc[0]]))")
    t.assertEqual(got[0], [10, 10])
    t.assertEqual(got[1], 10)
    t.assertEqual(got[2], [[r["path"], None] for r in jsonl(t.batch("pictures").stdout)]
                  + [["data/casia/1001-c.gnt", None]])
    t.assertEqual(got[3], [5, 3 + 147 + 1])
    t.assertEqual(got[4], ["path", "index", "label"])
    t.assertEqual(got[5], "chain_code")
    t.assertEqual(got[6], ",".join(map(str, jsonl(t.batch("pictures").stdout)[0]["chain_code"])))


def check_python_allow_grey(t):
    got = python(t, "out = []\n"
                    "try: charcell.measure('x.bmp', 'normalise')\n"
                    "except ValueError: out.append('refused')\n"
                    "out.append(charcell.measure('x.bmp', 'normalise', allow_grey=True)['area'])\n"
                    "print(json.dumps(out))")
    t.assertEqual(got, ["refused", 4140])


def check_sample_feature_folders(t):
    out = t.folder()
    t.assertEqual(t.batch("--out", out, "casia/1001-c.gnt", cwd=os.path.join(t.work, "data")).returncode, 0)
    t.assertEqual(sorted(os.listdir(os.path.join(out, "casia", "1001-c.gnt")), key=int),
                  [str(s["index"]) for s in t.manifest["casia/1001-c.gnt"]])


def check_failed_sample_message(t):
    path = os.path.join(t.folder(), "z.gnt")
    good = containers.gnt_sample(containers.gbk_tag("永"), 20, 20, containers.character_levels(2, 20, 20))
    with open(path, "wb") as f:
        f.write(good + containers.gnt_sample(containers.gbk_tag("永"), 0, 0, b"") + good)
    shown = t.batch("--jsonl", os.devnull, "z.gnt", cwd=os.path.dirname(path))
    t.assertEqual(shown.returncode, 1)
    t.assertRegex(shown.stderr.decode().splitlines()[0], r"^charcell-cli batch: z\.gnt sample 1: \S")


def check_one_byte_tag(t):
    record = jsonl(t.batch("casia/1001-c.gnt", cwd=os.path.join(t.work, "data")).stdout)[4]
    t.assertEqual((record["label"], record["label_code"]), ("7", "3700"))


def check_etl_names(t):
    folder = t.folder()
    shutil.copy(os.path.join(t.work, "data", "etl", "ETL9B_1"), folder)
    for other in ("ETL9B.zip", "ETL8B_README.txt"):
        shutil.copy(os.path.join(t.work, "data", "etl", "ETL9B_1"), os.path.join(folder, other))
    found = jsonl(t.batch(folder).stdout)
    t.assertEqual({os.path.basename(r["path"]) for r in found}, {"ETL9B_1"})
    named = jsonl(t.batch(os.path.join(folder, "ETL9B.zip")).stdout)
    t.assertEqual(len(named), 1)
    t.assertIn("error", named[0])


# ------------------------------------------------------------ the window's

def window(t, *args):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    return run([WINDOW] + list(args), t.work, env=env)


def check_window_help_and_version(t):
    for flag in ("-h", "--help"):
        shown = window(t, flag)
        t.assertEqual((shown.returncode, shown.stderr), (0, b""), flag)
        t.assertIn(b"charcell", shown.stdout)
    shown = window(t, "--version")
    t.assertEqual((shown.returncode, shown.stdout, shown.stderr), (0, ("charcell %s\n" % VERSION).encode(), b""))


def check_window_settings_and_dashed_file(t):
    """The window started on a picture named after --, though it begins with
    a dash, and left to run a few seconds: it opens the picture and keeps it
    among the recent ones in its settings file below the home folder."""
    home = t.folder()
    shutil.copy(os.path.join(t.work, "x.bmp"), os.path.join(home, "-x.bmp"))
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XDG_CONFIG_HOME")}
    env.update(HOME=home, QT_QPA_PLATFORM="offscreen")
    shown = run(["timeout", "4", WINDOW, "--", "-x.bmp"], home, env=env)
    t.assertEqual(shown.returncode, 124, "the window ended by itself: %s" % shown.stderr)
    with open(os.path.join(home, ".config", "charcell", "charcell.conf"), encoding="utf-8") as f:
        t.assertIn("recentPictures=%s\n" % os.path.join(home, "-x.bmp"), f.read())


def check_window_usage_errors(t):
    for args in (["--frobnicate"], ["-platform"]):
        shown = window(t, *args)
        t.assertEqual(shown.returncode, 2, args)
        t.assertEqual(len(shown.stderr.decode().splitlines()), 1, (args, shown.stderr))


# ------------------------------------------------------------- the cluster's

def dask_runner(t, *args, cwd=None):
    return run([sys.executable, "-m", "charcell.dask"] + list(args), cwd or t.work)


def check_dask_defaults(t):
    shown = dask_runner(t, "--help")
    t.assertEqual(shown.returncode, 0)
    usage = " ".join(shown.stdout.decode().split())
    for option in ("--road", "--allow-grey", "-0", "--partition-size", "--samples-per-task", "--resume"):
        t.assertIn(option, usage)
    t.assertRegex(usage, r"--partition-size PARTITION_SIZE [^-]*default 100\b")
    t.assertRegex(usage, r"--samples-per-task SAMPLES_PER_TASK [^-]*default 2000\b")


def check_dask_statuses(t):
    bad_road = dask_runner(t, "--scheduler", "tcp://127.0.0.1:9", "--jsonl", "-", "--road", "normalise x", "x.bmp")
    t.assertEqual(bad_road.returncode, 2)
    away = dask_runner(t, "--scheduler", "tcp://127.0.0.1:9", "--jsonl", "-", "x.bmp")
    t.assertEqual(away.returncode, 3)
    t.assertEqual(len(away.stderr.decode().splitlines()), 1, away.stderr)


def check_dask_measures_as_the_batch(t):
    """On a scheduler and a worker of this process, listening as a
    cluster's do."""
    import distributed
    with distributed.LocalCluster(n_workers=1, threads_per_worker=1, processes=False, protocol="tcp",
                                  dashboard_address=None) as cluster:
        for inputs, status in ((["pictures", "data/casia"], 0), (["pictures", "missing.bmp"], 1)):
            shown = dask_runner(t, "--scheduler", cluster.scheduler_address, "--jsonl", "-", *inputs)
            t.assertEqual(shown.returncode, status, shown.stderr)
            t.assertEqual(shown.stdout, t.batch(*inputs).stdout)


def check_measure_bag(t):
    for features in ([], ["--features", "gradient", "--normalise", "line-density"]):
        keywords = ", kind='gradient', normalise='line-density'" if features else ""
        code = ("import sys, charcell, charcell.dask\n"
                "bag = charcell.dask.measure_bag(['pictures/pic00000.bmp', 'missing.bmp', 'x.bmp'], "
                "'normalise threshold 128', 2" + keywords + ")\n"
                "sys.stdout.buffer.write(b''.join(charcell._engine._json_line(r)\n"
                "                                 for r in bag.compute(scheduler='sync')))\n")
        shown = run([sys.executable, "-c", code], t.work)
        t.assertEqual(shown.returncode, 0, shown.stderr)
        expected = t.batch("--road", "normalise threshold 128", *features, "pictures/pic00000.bmp", "missing.bmp",
                           "x.bmp").stdout
        t.assertEqual(shown.stdout, expected, features)


# -------------------------------------------------------------- Python's

def python(t, code):
    shown = run([sys.executable, "-c", "import json, charcell, numpy as np\n" + code], t.work)
    t.assertEqual(shown.returncode, 0, shown.stderr)
    return json.loads(shown.stdout)


def check_python_cell(t):
    got = python(t, "c = charcell.cell('x.bmp', 'normalise threshold otsu thin')\n"
                    "print(json.dumps([c.shape, str(c.dtype), sorted(set(c.ravel().tolist()))]))")
    t.assertEqual(got, [[90, 46], "uint8", [0, 255]])


def check_python_record_arrays(t):
    got = python(t, "r = charcell.measure('x.bmp')\n"
                    "print(json.dumps([str(r[k].dtype) for k in ('columns', 'rows', 'chain_code')]))")
    t.assertEqual(got, ["int32"] * 3)


def check_python_errors(t):
    got = python(t, "out = []\n"
                    "for f in (lambda: charcell.measure('x.bmp', 'normalise sharpen'),\n"
                    "          lambda: charcell.measure(np.zeros((4, 4, 2), np.uint8)),\n"
                    "          lambda: charcell.measure('x\\0.bmp'),\n"
                    "          lambda: charcell.measure(np.zeros((4, 4), np.float32)),\n"
                    "          lambda: charcell.measure('missing.bmp'),\n"
                    "          lambda: charcell.measure('pictures')):\n"
                    "    try: f(); out.append(None)\n"
                    "    except Exception as e: out.append(type(e).__name__)\n"
                    "print(json.dumps(out))")
    t.assertEqual(got, ["ValueError", "ValueError", "ValueError", "TypeError", "FileNotFoundError",
                        "IsADirectoryError"])


def check_python_matrices(t):
    got = python(t, "X, y, info = charcell.features(['pictures', 'missing.bmp'], errors='skip')\n"
                    "C, _, _ = charcell.cells(['pictures'])\n"
                    "G, _, _ = charcell.features(['x.bmp'], kind='gradient', normalise='moment')\n"
                    "print(json.dumps([X.shape, str(X.dtype), len(charcell.FEATURE_NAMES), C.shape, str(C.dtype),\n"
                    "                  G.shape, [f[0] for f in info.failures]]))")
    t.assertEqual(got, [[5, 147], "int32", 147, [5, 90, 46], "uint8", [1, 512], ["missing.bmp"]])


def check_python_samples(t):
    got = python(t, "print(json.dumps([(i, l, c, p.shape) for i, l, c, p in "
                    "charcell.samples('data/casia/1001-c.gnt')]))")
    t.assertEqual([g[:3] for g in got], [[s["index"], s["label"], s["label_code"]]
                                         for s in t.manifest["casia/1001-c.gnt"]])


CLI_PAGE = "docs/man/charcell-cli.1.in"
WINDOW_PAGE = "docs/man/charcell.1.in"
COMMAND_LINE = "docs/command-line.md"
FORMATS = "docs/formats.md"
WINDOW_DOC = "docs/window.md"
CLUSTER = "docs/cluster.md"
PYTHON = "docs/python.md"

CLAIMS = [
    # charcell-cli(1)
    (CLI_PAGE, "print “charcell-cli” and the version, and exit.", check_version),
    (CLI_PAGE, "-h, --help print the usage and the commands, and exit.", check_help),
    (CLI_PAGE, "--verbose also say on standard error how long each normalisation took.",
     check_verbose_times_normalising),
    (CLI_PAGE, "print the threshold Otsu proposes, as “otsu N”.", check_otsu_prints),
    (CLI_PAGE, "write the eight feature files into DIR (created when missing).",
     check_save_features_creates_its_folder),
    (CLI_PAGE, "save the second view's picture in its own kind (BMP).", check_save_image_is_bmp),
    (CLI_PAGE, "save the second view's picture as a JPEG file.", check_save_jpeg_is_jpeg),
    (CLI_PAGE, "A picture command run when no picture is open shows the window's missing-picture warning on "
               "standard error and goes on", check_missing_picture_warns_and_goes_on),
    (CLI_PAGE, "threshold otsu instead ends the run with status 1", check_otsu_without_picture_fails),
    (CLI_PAGE, "save-features writes the files of the empty workspace without a warning",
     check_empty_save_features_is_quiet),
    (CLI_PAGE, "--jobs N workers (default 0: one a core; at most 64).", check_jobs_bounds),
    (CLI_PAGE, "default “normalise threshold otsu”.", check_default_road),
    (CLI_PAGE, "-0, --null the list on standard input separates its paths with NUL.", check_null_list),
    (CLI_PAGE, "keep the whole records of --jsonl FILE and measure the rest", check_jsonl_resume),
    (CLI_PAGE, "with --out alone, skip the pictures whose feature files are all there.", check_out_resume),
    (CLI_PAGE, "(a name U+XXXX is read as that character)", check_label_from_folder),
    (CLI_PAGE, "names of IDX class numbers, one a line, the first for class 0.", check_label_map),
    (CLI_PAGE, "measure even a road that never binarises the cell", check_grey_cell_counts_every_pixel),
    (CLI_PAGE, "Without --jsonl, --csv or --out the records go to standard output as JSON lines.",
     check_records_to_standard_output),
    (CLI_PAGE, "a failed one holds path and error.", check_records_to_standard_output),
    (CLI_PAGE, "A container's sample adds index, and label and label_code when it has a label.", check_sample_fields),
    (CLI_PAGE, "so that Python's os.fsencode gives the name's bytes back.", check_not_utf8_path),
    (CLI_PAGE, "In path and error, the fields that name files, a byte that is not UTF-8 is written \\xNN and a "
               "backslash is doubled", check_not_utf8_path),
    (CLI_PAGE, "a label is written as JSON gives it, its backslashes as they are.", check_csv_escapes),
    (CLI_PAGE, "The JSON Schema of a record is installed as /usr/share/doc/charcell/docs/record.schema.json.",
     check_schema_installed),
    (CLI_PAGE, "the chain code is the text “c” followed by one digit a step.", check_csv_chain_code),
    (CLI_PAGE, "X.txt, Y.txt, Hor.txt, Ver.txt, area.txt, chaincode.txt and, with --charts or in a replay, the chart "
               "pictures X.bmp and Y.bmp.", check_feature_folder_files),
    (CLI_PAGE, "0 every command ran and every picture was measured.", check_batch_statuses),
    (CLI_PAGE, "1 a command failed, a picture could not be measured (its record says why), a folder named held no "
               "pictures or samples, or an output could not be written.", check_full_disk),
    (CLI_PAGE, "2 the words or the options cannot be run as written; standard error says why in one line, with the "
               "word or option meant where one is near enough", check_usage_error_lines),
    (CLI_PAGE, "141 the batch's standard output was closed before its end", check_closed_pipe),
    (CLI_PAGE, "charcell-cli open a.bmp normalise threshold otsu features chaincode save-features out",
     check_manual_examples),
    (CLI_PAGE, "find pictures -name '*.png' -print0 | charcell-cli batch -0 --csv table.csv -", check_manual_examples),
    # docs/command-line.md
    (COMMAND_LINE, "`charcell-cli --help` and `charcell-cli batch --help` print the usages, and "
                   "`charcell-cli --version` the version", check_help),
    (COMMAND_LINE, "charcell-cli [--verbose] COMMAND [ARG] ...", check_replay_usage),
    (COMMAND_LINE, "charcell-cli batch [options] INPUT...", check_batch_usage),
    (COMMAND_LINE, 'otsu print "otsu N", the threshold Otsu proposes', check_otsu_prints),
    (COMMAND_LINE, "The missing-picture warning goes to standard error and the run goes on",
     check_missing_picture_warns_and_goes_on),
    (COMMAND_LINE, "a failure goes to standard error and ends the run with status 1", check_replay_failure_status),
    (COMMAND_LINE, "a usage error prints one line saying what is wrong and one pointing to `--help`, and exits with 2",
     check_usage_error_lines),
    (COMMAND_LINE, "Standard error carries only the program's own messages (none for a clean run)",
     check_clean_run_is_silent),
    (COMMAND_LINE, "the exit status is 0 when all were measured, 1 when any failed",
     check_batch_statuses),
    (COMMAND_LINE, "A write of the records that fails (a full disk) ends the run with a message and status 1",
     check_full_disk),
    (COMMAND_LINE, "a reader that goes away (`| head`) ends it quietly", check_closed_pipe),
    (COMMAND_LINE, "A progress bar and a summary line show on a terminal; elsewhere the summary shows only when a "
                   "picture failed.", check_summary_only_on_failure_or_terminal),
    (COMMAND_LINE, "followed by one digit a step (`\"c0217\"`, `\"c\"` for none)", check_csv_chain_code),
    (COMMAND_LINE, "`codecs.escape_decode(row[\"path\"].encode())[0]` gives them back", check_not_utf8_path),
    (COMMAND_LINE, "Folders are searched in name order", check_folders_in_name_order),
    (COMMAND_LINE, "A path given twice is measured once and its repeat reported on standard error", check_repeats),
    (COMMAND_LINE, "A list entry longer than the system's path limit (4096 bytes) is a failed record.",
     check_long_list_entry),
    (COMMAND_LINE, "each is a usage error (status 2), before anything is written", check_outputs_that_are_one_file),
    (COMMAND_LINE, "(`a/x.bmp` -> `DIR/a/x.bmp/`, `/data/b/x.jpg` -> `DIR/%2F/data/b/x.jpg/`",
     check_feature_folder_names),
    (COMMAND_LINE, "`DIR/sub/%2E%2E/x.bmp/`) and a `%` in a name becomes `%25`", check_feature_folder_names),
    (COMMAND_LINE, "a FILE whose records are of other pictures is refused", check_jsonl_resume),
    (COMMAND_LINE, "A refused FILE is left as it was, and the run ends with status 1;", check_jsonl_resume),
    (COMMAND_LINE, "With `--out` alone, a picture whose feature files are all there", check_out_resume),
    (COMMAND_LINE, "find data -name '*.png' | parallel --pipe -N 500 --keep-order \\ "
                   "charcell-cli batch --jsonl - - > feats.jsonl", check_parallel_recipe),
    # docs/formats.md
    (FORMATS, "A picture is refused beyond 2^25 pixels (5792 x 5792)", check_too_many_pixels),
    (FORMATS, '"Bitmap image is not valid. (RLE run passes the end of line 12)"', check_rle_message),
    (FORMATS, '"The archive ends at byte 2660, within the member s/0001.bmp (100 of 118 bytes)."',
     check_tar_cut_message),
    (FORMATS, "On the command line `save-image FILE` writes BMP and `save-jpeg FILE` JPEG, again whatever the name.",
     lambda t: (check_save_image_is_bmp(t), check_save_jpeg_is_jpeg(t))),
    (FORMATS, "charcell-cli batch --csv - t10k-images-idx3-ubyte.gz      # labels from t10k-labels-idx1-ubyte.gz",
     check_container_examples),
    (FORMATS, "charcell-cli batch --label-from-folder kkanji/            # U+6C38/0001.png is labelled 永",
     check_container_examples),
    (FORMATS, "A sample's record is the record the same pixels give as a 24-bit BMP file", check_sample_is_its_bitmap),
    (FORMATS, "`--out DIR` writes a sample's feature files into `DIR/<container path>/<index>/`",
     check_sample_feature_folders),
    (FORMATS, "a failed sample is reported as `PATH sample N: reason`", check_failed_sample_message),
    (FORMATS, "`86AA` is 啰", check_sample_fields),
    (FORMATS, "a one-byte tag is an ASCII character followed by 0x00", check_one_byte_tag),
    (FORMATS, "A GNT tag or JIS code that names no character gives the sample without a label but with its code.",
     check_sample_fields),
    (FORMATS, "is what its name makes it, passed over in a folder and refused as a picture when named",
     check_etl_names),
    (FORMATS, "a folder named `U+6C38` gives its pictures the label 永; any other name is the label as it stands.",
     check_label_from_folder),
    (FORMATS, "`charcell.samples(path)` iterates `(index, label, label_code, picture)`", check_python_samples),
    (FORMATS, "data that ends early is refused with the library's \"Premature end of JPEG file\"",
     check_jpeg_cut_short),
    (FORMATS, "a file beyond 256 MB is not read", check_file_too_large),
    (FORMATS, "its label from `KEY.txt` (UTF-8), `KEY.cls` (a class number, also the code) or `KEY.json` "
              "(`{\"label\": ...}`)", check_sample_is_its_bitmap),
    (FORMATS, "a level v becomes 255 - v, as the files store ink light on dark", check_sample_is_its_bitmap),
    (FORMATS, "so 0 is bare paper and 15 the darkest ink, and a level L becomes 255 - 17 L",
     check_sample_is_its_bitmap),
    (COMMAND_LINE, "Besides the window's BMP and JPEG files it reads what Qt's image readers decode (PNG, GIF, TIFF, "
                   "WebP, ...).", check_qt_kinds),
    (CLI_PAGE, "Ink is black: a count is the number of pixels of value 0 in the cell.", check_ink_is_black),
    (CLI_PAGE, "The records come in the order of the inputs, whatever the number of workers.",
     check_order_whatever_the_workers),
    # docs/window.md and charcell(1)
    (WINDOW_DOC, "`charcell --help` and `charcell --version` answer on the terminal without opening a window (no "
                 "display is needed), an unknown option is refused with one line on standard error and status 2",
     lambda t: (check_window_help_and_version(t), check_window_usage_errors(t))),
    (WINDOW_DOC, '"X.txt" (46 column counts), "Y.txt" (90 row counts)', check_feature_text_files),
    (WINDOW_DOC, '"area.txt" ("面積" and the area, in Big5)', check_feature_text_files),
    (WINDOW_DOC, "text lines end in CR LF", check_feature_text_files),
    (WINDOW_PAGE, "print the usage on standard output and exit, without opening a window.",
     check_window_help_and_version),
    (WINDOW_PAGE, "print charcell and the version on standard output and exit, without opening a window.",
     check_window_help_and_version),
    (WINDOW_PAGE, "a Qt option without its value, or a value given to an option that takes none; one line on "
                  "standard error says which.",
     check_window_usage_errors),
    (WINDOW_PAGE, "-- end the options: every argument after it is a FILE, even one that begins with a dash.",
     check_window_settings_and_dashed_file),
    (WINDOW_PAGE, "~/.config/charcell/charcell.conf the recent pictures, the folder last opened from and the feature "
                  "files' folder, kept between runs.", check_window_settings_and_dashed_file),
    ("README.md", "Features of a cell never binarised count every pixel** (area 4140)",
     check_grey_cell_counts_every_pixel),
    # docs/cluster.md
    (CLUSTER, "in tasks of `--partition-size` pictures (100)", check_dask_defaults),
    (CLUSTER, "`--samples-per-task` samples (2000 by default", check_dask_defaults),
    (CLUSTER, "`--road`, `--allow-grey`, `-0`, and `--features`, `--normalise` and `--size`", check_dask_defaults),
    (CLUSTER, "2 for a usage error, 3 when the run could not finish (the scheduler went away, the records could not "
              "be written: one line says why)", check_dask_statuses),
    (CLUSTER, "writes the batch's very JSON lines in the batch's order", check_dask_measures_as_the_batch),
    (CLUSTER, "Exit status: 0 when all were measured, 1 when any picture failed", check_dask_measures_as_the_batch),
    (CLUSTER, "`charcell.dask.measure_bag(paths, road, partition_size)` gives a Dask bag of records; "
              "`kind=\"gradient\"` (with `normalise` and `size`, as `features` takes them) adds each record's "
              "gradient feature",
     check_measure_bag),
    # docs/python.md
    (PYTHON, 'cell = charcell.cell("x.bmp", "normalise threshold otsu thin")  # 90 x 46 uint8, 0 black',
     check_python_cell),
    (PYTHON, 'record["columns"], record["rows"], record["chain_code"]  # NumPy int32 arrays',
     check_python_record_arrays),
    (PYTHON, "A bad road, an array of the wrong shape or a path holding a NUL raises `ValueError`, an array of "
             "another dtype `TypeError`.", check_python_errors),
    (PYTHON, "`FileNotFoundError`, `IsADirectoryError`", check_python_errors),
    (PYTHON, "`X` an (N, 147) `int32` matrix", check_python_matrices),
    (PYTHON, "with `errors=\"skip\"` it is left out and listed in `info.failures`", check_python_matrices),
    (PYTHON, "`charcell.cells(sources)` gives the (N, 90, 46) `uint8` cells", check_python_matrices),
    (PYTHON, "8 directions on a moment-normalised 64 x 64 square, 512 values", check_python_matrices),
    (PYTHON, "a callable called as `progress(done, total)` a few times a second and once at the end",
     check_python_progress_listing_and_frame),
    (PYTHON, "`charcell.list_pictures(inputs)` lists the files the batch would measure, in its order, as "
             "`(path, error)` pairs (a container once;",
     check_python_progress_listing_and_frame),
    (PYTHON, "`charcell.frame(sources)` a pandas DataFrame (path, index, label, the 147 features, the chain code as "
             "text, `\"2,2,4,4\"`)", check_python_progress_listing_and_frame),
    (PYTHON, "A road that leaves grey levels needs `allow_grey=True`", check_python_allow_grey),
    (PYTHON, "`/usr/lib/python3/dist-packages` for the package, `lib/python3.11/dist-packages` under another prefix "
             "such as `/usr/local`", check_python_module_places),
]


if __name__ == "__main__":
    unittest.main(verbosity=2)
