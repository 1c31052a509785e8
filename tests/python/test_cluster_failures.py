"""Failed records at the start, in the middle and at the end of a run, for
every kind of input: each container format, a folder of pictures and a list
on standard input. The cluster runner (a scheduler and two workers, each in
a folder of its own, the runner in a third with relative inputs) and a
stopped batch resumed both give the batch's very bytes."""
import gzip
import json
import os
import subprocess
import sys

import pytest

import containers
import pictures
from conftest import CLI


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def levels(seed, width, height):
    return containers.character_levels(seed, width, height)


def gnt_samples(work):
    # Pictures of no pixels fail alone; reading goes on after each.
    empty = containers.gnt_sample(containers.gbk_tag("永"), 0, 0, b"")
    good = [containers.gnt_sample(containers.gbk_tag(c), w, h, levels(i, w, h))
            for i, (c, w, h) in enumerate([("啊", 24, 30), ("乗", 31, 22), ("7", 18, 27), ("丂", 27, 27)])]
    write(os.path.join(work, "data", "g.gnt"), empty + good[0] + good[1] + empty + good[2] + good[3] + empty)
    return ["data/g.gnt"], b""


def idx_files(work):
    # An IDX file has no failure of one sample: a header that is none, and
    # files cut within a picture, fail between whole ones in a folder.
    def pictures_file(count, seed):
        return containers.idx_pictures(28, 28, [levels(seed + i, 28, 28) for i in range(count)])

    def labels_file(count):
        return containers.idx_labels([(3 * i) % 10 for i in range(count)])

    folder = os.path.join(work, "data", "idx")
    write(os.path.join(folder, "a", "t10k-images-idx3-ubyte"), b"\0\0\x08\x01" + bytes(12))
    write(os.path.join(folder, "b", "t10k-images-idx3-ubyte.gz"), gzip.compress(pictures_file(3, 0), mtime=0))
    write(os.path.join(folder, "b", "t10k-labels-idx1-ubyte.gz"), gzip.compress(labels_file(3), mtime=0))
    write(os.path.join(folder, "c", "train-images-idx3-ubyte"), pictures_file(3, 10)[:16 + 28 * 28 * 2 + 100])
    write(os.path.join(folder, "c", "train-labels-idx1-ubyte"), labels_file(3))
    write(os.path.join(folder, "d", "x.idx3-ubyte"), pictures_file(2, 20))
    write(os.path.join(folder, "e", "t10k-images-idx3-ubyte.gz"),
          gzip.compress(pictures_file(2, 30), mtime=0)[:-40])
    return ["data/idx"], b""


def etl_files(work):
    # An ETL file that is not a whole number of records fails alone.
    def etl(kind, seed, count):
        width, height = (64, 63) if kind.endswith("B") else (128, 127)
        return containers.etl_file(kind, [(containers.jis_code("亜あ永"[i % 3]), levels(seed + i, width, height))
                                          for i in range(count)])

    folder = os.path.join(work, "data", "etl")
    write(os.path.join(folder, "a", "ETL8B2C1"), etl("ETL8B", 0, 2) + b"\0" * 7)
    write(os.path.join(folder, "b", "ETL9G_01"), etl("ETL9G", 5, 2))
    write(os.path.join(folder, "c", "ETL8G_01"), etl("ETL8G", 9, 2)[:-300])
    write(os.path.join(folder, "d", "ETL9B_1"), etl("ETL9B", 13, 3))
    write(os.path.join(folder, "e", "ETL9B_2"), etl("ETL9B", 17, 2)[:-1])
    return ["data/etl"], b""


def tar_samples(work):
    # A sample without a picture, or whose label does not read, fails alone.
    def picture(i, kind):
        draw = pictures.png_bytes if kind == "png" else pictures.bmp_bytes
        return ("s/%04d.%s" % (i, kind), draw(30 + i, 40, pictures.character(i, 30 + i, 40)))

    members = [("s/0000.txt", "永".encode()),
               picture(1, "png"), ("s/0001.txt", b"a"),
               picture(2, "bmp"), ("s/0002.cls", b"7"),
               picture(3, "png"), ("s/0003.json", b"{not json"),
               picture(4, "bmp"), ("s/0004.json", json.dumps({"label": "啰"}).encode()),
               ("s/0005.cls", b"3")]
    write(os.path.join(work, "data", "shard-000000.tar"), containers.tar_shard(members))
    return ["data/shard-000000.tar"], b""


def picture_folder(work):
    # Files that are no pictures, first, between two and last in name order.
    folder = os.path.join(work, "data", "pics")
    pictures.write_pictures(folder, 3, "bmp", 40, 60)
    pictures.write_pictures(os.path.join(folder, "sub"), 2, "png", 30, 48)
    write(os.path.join(folder, "a-broken.bmp"), b"BM cut short")
    write(os.path.join(folder, "pic00001-broken.png"), b"\x89PNG\r\n\x1a\n")
    write(os.path.join(folder, "zz-broken.jpg"), b"\xff\xd8\xff")
    return ["data/pics"], b""


def listing(work):
    # A list whose entries fail to be found or listed: a missing folder, a
    # name longer than a name may be, an entry longer than a path may be, a
    # path through a file.
    listed = pictures.write_pictures(os.path.join(work, "data", "listed"), 3, "bmp", 40, 60)
    pictures.write_pictures(os.path.join(work, "data", "listed", "sub"), 2, "png", 30, 48)
    names = [os.path.relpath(p, work) for p in listed]
    entries = ["data/gone/", names[0], "data/" + "n" * 300, "data/listed/sub", "x" * 5000, names[1],
               names[2] + "/inside"]
    return ["-"], "".join(e + "\n" for e in entries).encode()


KINDS = {"gnt": gnt_samples, "idx": idx_files, "etl": etl_files, "tar": tar_samples, "pictures": picture_folder,
         "list": listing}


def batch(args, work, stdin):
    return subprocess.run([CLI, "batch"] + args, input=stdin, capture_output=True, timeout=120, cwd=work)


@pytest.fixture(params=sorted(KINDS))
def kind_run(request, tmp_path):
    """The kind's inputs in a folder no worker runs in, and the batch's run of them."""
    work = str(tmp_path / "client")
    os.mkdir(work)
    inputs, stdin = KINDS[request.param](work)
    whole = batch(["--jsonl", "-"] + inputs, work, stdin)
    lines = whole.stdout.splitlines(keepends=True)
    failed = [i for i, line in enumerate(lines) if b'"error":' in line]
    # Failures at both ends and one between measured records.
    assert whole.returncode == 1, whole.stderr
    assert failed[0] == 0 and failed[-1] == len(lines) - 1, (request.param, whole.stdout)
    assert any(0 < i < len(lines) - 1 for i in failed) and len(failed) < len(lines) - 2, (request.param, failed)
    return request.param, work, inputs, stdin, whole.stdout


def test_every_kind_with_failures_first_between_and_last_gives_the_batch_bytes_on_the_cluster(module_cluster, kind_run):
    cluster = module_cluster  # workers in folders of their own, none killed
    kind, work, inputs, stdin, expected = kind_run
    # A task a sample or a picture: a failure at every task's edge.
    for size in (["--samples-per-task", "1", "--partition-size", "1"], ["--samples-per-task", "3"]):
        run = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", cluster, "--jsonl", "out.jsonl"]
                             + size + inputs, input=stdin, capture_output=True, timeout=120, cwd=work)
        assert run.returncode == 1, (kind, run.stderr)
        with open(os.path.join(work, "out.jsonl"), "rb") as f:
            assert f.read() == expected, (kind, size)

    # A stopped cluster run resumed, cut within a failed record in the middle.
    lines = expected.splitlines(keepends=True)
    middle = next(i for i in range(1, len(lines) - 1) if b'"error":' in lines[i])
    with open(os.path.join(work, "out.jsonl"), "wb") as f:
        f.write(b"".join(lines[:middle]) + lines[middle][:9])
    run = subprocess.run([sys.executable, "-m", "charcell.dask", "--scheduler", cluster, "--jsonl", "out.jsonl",
                          "--resume", "--samples-per-task", "2"] + inputs, input=stdin, capture_output=True,
                         timeout=120, cwd=work)
    assert run.returncode == 1, (kind, run.stderr)
    with open(os.path.join(work, "out.jsonl"), "rb") as f:
        assert f.read() == expected, kind


def test_every_kind_stopped_anywhere_and_resumed_gives_the_batch_bytes(kind_run):
    """Stopped after each record, or within it (a torn last line): whatever
    the kept file begins and ends with, failed or measured, the resumed file
    is the whole run's."""
    kind, work, inputs, stdin, expected = kind_run
    lines = expected.splitlines(keepends=True)
    out = os.path.join(work, "out.jsonl")
    for kept in range(len(lines) + 1):
        for torn in ([b""] if kept == len(lines) else [b"", lines[kept][:len(lines[kept]) // 2]]):
            with open(out, "wb") as f:
                f.write(b"".join(lines[:kept]) + torn)
            run = batch(["--resume", "--jsonl", out] + inputs, work, stdin)
            assert run.returncode == 1, (kind, kept, run.stderr)
            with open(out, "rb") as f:
                assert f.read() == expected, (kind, kept, torn)
