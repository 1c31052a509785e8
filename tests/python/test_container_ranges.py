"""A container cut into sample ranges, each range measured on its own as a
cluster's worker measures it: the ranges' lines, put together in order, are
the batch's lines of the whole container byte for byte, whole or broken, and
a range set in the middle of a file starts where its first sample is."""
import gzip
import json
import os
import struct
import subprocess
import sys

import pytest

from charcell import _engine
from conftest import batch_lines

import containers
from conftest import SUPPORT


def gnt(sizes, seed=0):
    return b"".join(containers.gnt_sample(containers.gbk_tag("永"), w, h, containers.character_levels(seed + i, w, h))
                    for i, (w, h) in enumerate(sizes))


@pytest.fixture(scope="module")
def data(tmp_path_factory):
    """The container of each kind, and broken ones: where the reading must
    stop, and a failed sample it reads past."""
    root = tmp_path_factory.mktemp("ranges")
    subprocess.run([sys.executable, os.path.join(SUPPORT, "containers.py"), str(root)], check=True)
    whole = gnt([(30, 41), (45, 33), (28, 60), (52, 52), (33, 37), (40, 44)])
    broken = root / "broken"
    broken.mkdir()
    # The file cut within the fifth sample's picture.
    (broken / "cut.gnt").write_bytes(whole[:len(whole) - 500 - 33 * 37 - 10 - 40 * 44])
    # A size field that disagrees with the picture: nothing after it is read.
    bad = bytearray(whole)
    at = 10 + 30 * 41 + 10 + 45 * 33
    bad[at:at + 4] = struct.pack("<I", 7)
    (broken / "size.gnt").write_bytes(bytes(bad))
    # A sample of no pixels fails alone; the reading goes on after it.
    empty = struct.pack("<I2sHH", 10, b"A\0", 0, 7)
    (broken / "empty.gnt").write_bytes(whole[:10 + 30 * 41] + empty + whole[10 + 30 * 41:])
    # IDX plain (read at its offsets) and cut short, with its labels beside it.
    levels = [containers.character_levels(40 + i, 28, 28) for i in range(7)]
    pictures = containers.idx_pictures(28, 28, levels)
    (broken / "cut-images-idx3-ubyte").write_bytes(pictures[:-300])
    (broken / "cut-labels-idx1-ubyte").write_bytes(containers.idx_labels([1, 2, 3, 4, 5, 6, 7]))
    (broken / "plain-images-idx3-ubyte").write_bytes(pictures)
    (broken / "plain-labels-idx1-ubyte").write_bytes(containers.idx_labels([1, 2, 3, 4, 5, 6, 7]))
    (broken / "big-images-idx3-ubyte.gz").write_bytes(gzip.compress(pictures, mtime=0))
    # An ETL file of 1-bit records cut within its third record: one failure.
    etl = (root / "etl" / "ETL8B2C1").read_bytes()
    (broken / "ETL8B2C2").write_bytes(etl[:512 * 3 + 100])
    # A tar shard cut within a member.
    tar = (root / "tar" / "shard-000000.tar").read_bytes()
    (broken / "cut.tar").write_bytes(tar[:len(tar) // 2 + 7])
    names = ["casia/1001-c.gnt", "mnist/t10k-images-idx3-ubyte.gz", "etl/ETL8B2C1", "etl/ETL9G_01",
             "tar/shard-000000.tar", "tar/shard-gnu.tar"]
    names += ["broken/" + name for name in sorted(os.listdir(broken)) if "labels" not in name]
    return root, names


def split(path, samples):
    """The ranges the run's plan cuts the container at path into."""
    [(_, error, ranges)], _ = _engine._plan([path], samples)
    assert error is None, error
    return ranges


def measure_range(path, given, samples_range):
    return _engine._measure_parts([(given, path, samples_range)])


def test_ranges_put_together_are_the_batch_lines(data):
    root, names = data
    for name in names:
        path = str(root / name)
        expected, _ = batch_lines([path])
        lines = expected.splitlines(keepends=True)
        assert lines, name
        for samples in (1, 2, 3, 1000):
            ranges = split(path, samples)
            assert [r[0] for r in ranges] == list(range(0, len(lines), samples)), (name, samples)
            assert ranges[-1][1] == len(lines), (name, samples)
            # Every format but tar is read from the range's own place (a
            # gzipped file's inflated up to there), a tar shard from its front.
            later = [offset for start, _, first, offset in ranges if start > 0]
            if name.endswith(".tar"):
                assert all(offset is None for offset in later), (name, ranges)
            else:
                assert all(offset is not None and offset > 0 for offset in later), (name, ranges)
            got, records, failed = b"", 0, 0
            for samples_range in ranges:
                text, count, bad = measure_range(path, path, samples_range)
                got, records, failed = got + text, records + count, failed + bad
            assert got == expected, (name, samples)
            assert records == len(lines) and failed == sum("error" in json.loads(line) for line in lines), name
        # A range begun after its first sample (a resumed run) passes over the rest.
        start, stop, first, offset = split(path, 4)[0]
        if stop - start > 1:
            text, count, _ = measure_range(path, path, (start + 1, stop, first, offset))
            assert text == b"".join(lines[start + 1:stop]) and count == stop - start - 1, name


def test_the_plan_cuts_containers_alone(data, tmp_path):
    root, _ = data
    (tmp_path / "a.bmp").write_bytes(b"BM")
    (tmp_path / "empty.gnt").write_bytes(b"")
    missing = str(tmp_path / "missing.gnt")
    plan, nothing_found = _engine._plan([str(tmp_path / "a.bmp"), missing, str(tmp_path / "empty.gnt")], 10)
    assert nothing_found == []
    assert plan[0] == (str(tmp_path / "a.bmp"), None, None)
    assert plan[1][0] == missing and missing in plan[1][1] and plan[1][2] is None
    assert plan[2] == (str(tmp_path / "empty.gnt"), None, [])
    with pytest.raises(ValueError):
        _engine._plan([str(root / "casia" / "1001-c.gnt")], 0)


def test_a_range_records_the_path_as_given(data, tmp_path):
    root, _ = data
    os.symlink(root / "broken", tmp_path / "given")
    expected, _ = batch_lines(["given/cut.gnt"], cwd=str(tmp_path))
    got = b"".join(measure_range(str(root / "broken" / "cut.gnt"), "given/cut.gnt", r)[0]
                   for r in split(str(root / "broken" / "cut.gnt"), 2))
    assert got == expected and b'"path":"given/cut.gnt"' in got


def test_a_worker_names_an_idx_files_labels_as_the_batch_does(tmp_path):
    """A worker reads the client's file at its absolute place; a failure of
    the labels file beside it names that file as the batch on the client
    names it, beside the path as given."""
    levels = [containers.character_levels(60 + i, 28, 28) for i in range(3)]
    pictures = containers.idx_pictures(28, 28, levels)
    labels = containers.idx_labels([4, 5, 6])

    def damaged(data):  # the gzip trailer's checksum
        return data[:-8] + bytes([data[-8] ^ 0x5A]) + data[-7:]

    cases = [("short", "", pictures, containers.idx_labels([4, 5])),
             ("cut", "", pictures, labels[:9]),
             ("damaged", ".gz", gzip.compress(pictures, mtime=0), damaged(gzip.compress(labels, mtime=0)))]
    (tmp_path / "set").mkdir()
    for name, suffix, pictures_file, labels_file in cases:
        (tmp_path / "set" / (name + "-images-idx3-ubyte" + suffix)).write_bytes(pictures_file)
        (tmp_path / "set" / (name + "-labels-idx1-ubyte" + suffix)).write_bytes(labels_file)
        given = "set/%s-images-idx3-ubyte%s" % (name, suffix)
        expected, status = batch_lines([given], cwd=str(tmp_path))
        assert status == 1 and ("set/%s-labels-idx1-ubyte%s" % (name, suffix)).encode() in expected, expected
        lines, records, failed = _engine._measure_parts([(given, str(tmp_path / given), None)])
        assert lines == expected and records == expected.count(b"\n"), name


def test_one_samples_iterator_read_by_many_threads_gives_each_sample_once(tmp_path):
    """Threads sharing one iterator take turns: a next() while another
    thread's is reading is refused, and no reading tears another's, so
    together they see every sample once, each as a lone reader sees it."""
    import threading
    import charcell
    from conftest import write_gnt
    write_gnt(tmp_path / "shared.gnt", 20000)
    alone = {index: (label, picture.tobytes()) for index, label, _, picture in charcell.samples(tmp_path / "shared.gnt")}
    shared = charcell.samples(tmp_path / "shared.gnt")
    seen, failures = [], []

    def read():
        while True:
            try:
                index, label, _, picture = next(shared)
            except StopIteration:
                return
            except ValueError:  # another thread is reading: take a turn later
                continue
            except Exception as error:  # noqa: BLE001 - any other is the fault this test looks for
                failures.append(error)
                return
            seen.append((index, label, picture.tobytes()))

    threads = [threading.Thread(target=read) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert not failures, failures
    assert sorted(index for index, _, _ in seen) == list(range(20000))
    assert all(alone[index] == (label, picture) for index, label, picture in seen)
