"""The module measures as the batch does: the same records for files, the same
for arrays holding a file's pixels, and exceptions where the batch fails."""
import errno
import json
import os
import pathlib
import pydoc
import re
import shutil
import struct

import numpy as np
import pytest

import charcell
from charcell import _engine
from conftest import batch_lines

ROADS = [
    ("normalise threshold otsu", False),
    ("normalise threshold 128 thin", False),
    ("normalise threshold otsu contour", False),
    ("normalise threshold otsu highpass", False),
    ("normalise grey threshold 100 contour negative", False),
    ("normalise highpass", True),
    ("normalise grey", True),
    ("threshold otsu", False),  # the picture's own size, not the cell's
]


def as_json(record):
    return {key: value.tolist() if isinstance(value, np.ndarray) else value for key, value in record.items()}


@pytest.mark.parametrize("road,allow_grey", ROADS)
def test_records_equal_the_batch_for_each_road(folder, road, allow_grey):
    _, paths = folder
    expected, _ = batch_lines(paths, road, allow_grey)
    one_by_one = [charcell.measure(path, road, allow_grey=allow_grey) for path in paths]
    many = charcell.measure_many(paths, road, jobs=3, allow_grey=allow_grey)
    assert b"".join(_engine._json_line(r) for r in one_by_one) == expected
    assert b"".join(_engine._json_line(r) for r in many) == expected
    for record, line in zip(one_by_one, expected.splitlines()):
        assert as_json(record) == json.loads(line)
        assert record["columns"].shape == (46,) and record["rows"].shape == (90,)
        assert record["chain_length"] == len(record["chain_code"])


def test_a_record_owes_nothing_to_the_calls_before_it(folder, tmp_path, colour):
    # The module keeps its workspaces between calls: interleave roads, arrays,
    # cells and failures, and every record must still be the batch's.
    _, paths = folder
    rgb, _ = colour
    broken = tmp_path / "broken.bmp"
    broken.write_bytes(b"BM" + bytes(60))
    expected = {road: batch_lines(paths, road, grey)[0].splitlines(keepends=True) for road, grey in ROADS}
    grey_roads = {road for road, grey in ROADS if grey}
    for turn in range(3):
        for i, path in enumerate(paths):
            road = ROADS[(i + turn) % len(ROADS)][0]
            with pytest.raises(OSError):
                charcell.measure(str(broken), road, allow_grey=True)
            charcell.cell(rgb, "normalise threshold 128 thin")
            record = charcell.measure(path, road, allow_grey=road in grey_roads)
            assert _engine._json_line(record) == expected[road][i], (road, path)


def test_a_path_may_be_bytes_or_path_like(folder):
    _, paths = folder
    expected = as_json(charcell.measure(paths[0]))
    assert as_json(charcell.measure(os.fsencode(paths[0]))) == expected
    assert as_json(charcell.measure(pathlib.Path(paths[0]))) == expected


def rgb_of(pixel, width, height):
    return np.array([[pixel(x, y) for x in range(width)] for y in range(height)], dtype=np.uint8)


def write_bmp(path, rgb):
    """A 24-bit bitmap file of an (H, W, 3) RGB array, bottom-up as usual."""
    height, width, _ = rgb.shape
    row = (width * 3 + 3) // 4 * 4
    data = b"".join(rgb[y, :, ::-1].tobytes().ljust(row, b"\0") for y in range(height - 1, -1, -1))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    path.write_bytes(header + info + data)


def without_path(record):
    record = as_json(record)
    del record["path"]
    return record


@pytest.fixture
def colour(tmp_path):
    """An RGB picture whose three channels differ, and its bitmap file."""
    import pictures

    rgb = rgb_of(pictures.character(3, 53, 71), 53, 71)
    rgb[..., 0] //= 2  # red apart from blue, so a swap of the two shows
    path = tmp_path / "colour.bmp"
    write_bmp(path, rgb)
    return rgb, str(path)


@pytest.mark.parametrize("road", [road for road, allow_grey in ROADS if not allow_grey])
def test_arrays_measure_as_the_file_of_their_pixels(colour, road):
    rgb, path = colour
    expected = without_path(charcell.measure(path, road))
    assert without_path(charcell.measure(rgb, road)) == expected
    assert without_path(charcell.measure(np.ascontiguousarray(rgb[..., ::-1]), road, bgr=True)) == expected
    assert np.array_equal(charcell.cell(rgb, road), charcell.cell(path, road))
    assert charcell.measure(rgb)["path"] is None


def test_channels_in_the_wrong_order_measure_differently(colour):
    # Blue weighs 0.299 in the grey level, red 0.114: read as BGR, this
    # background's level falls from about 213 to about 191, mostly below the threshold.
    rgb, _ = colour
    assert charcell.measure(rgb, "normalise threshold 200")["area"] < 1000
    assert charcell.measure(rgb, "normalise threshold 200", bgr=True)["area"] > 3000  # of 46 x 90


def test_a_grey_array_measures_as_the_file_of_its_levels(tmp_path, colour):
    rgb, _ = colour
    grey = rgb[..., 1].copy()
    path = tmp_path / "grey.bmp"
    write_bmp(path, np.repeat(grey[..., None], 3, axis=2))
    for road, allow_grey in ROADS:
        assert without_path(charcell.measure(grey, road, allow_grey=allow_grey)) == without_path(
            charcell.measure(str(path), road, allow_grey=allow_grey))


def test_views_with_any_strides_measure_as_their_copies(colour):
    rgb, _ = colour
    views = [rgb[::2, 1::3], rgb[::-1, ::-1], np.asfortranarray(rgb), rgb[5:60, 7:40, :][:, :, ::-1],
             rgb.transpose(1, 0, 2), rgb[..., 1]]
    for view in views:
        assert without_path(charcell.measure(view)) == without_path(charcell.measure(np.ascontiguousarray(view)))


@pytest.mark.parametrize("road,allow_grey", [(road, grey) for road, grey in ROADS if not grey])
def test_the_cell_is_what_the_features_count(folder, road, allow_grey):
    _, paths = folder
    for path in paths:
        cell = charcell.cell(path, road, allow_grey=allow_grey)
        record = charcell.measure(path, road, allow_grey=allow_grey)
        assert cell.shape == (90, 46) and cell.dtype == np.uint8
        assert np.array_equal((cell == 0).sum(axis=0), record["columns"])
        assert np.array_equal((cell == 0).sum(axis=1), record["rows"])
        if road.endswith(("thin", "threshold otsu")):
            assert set(np.unique(cell)) <= {0, 255}


def test_a_grey_road_gives_the_grey_cell_its_binarisation_compares(folder):
    # A binarisation at T makes black exactly the levels of at most T, so the
    # grey cell is checked against the black-and-white cells at every T.
    _, paths = folder
    for path in paths[:3]:
        grey = charcell.cell(path, "normalise", allow_grey=True)
        for threshold in range(0, 256, 15):
            black = charcell.cell(path, f"normalise threshold {threshold}") == 0
            assert np.array_equal(grey <= threshold, black), (path, threshold)
        for road in ("normalise", "normalise grey", "normalise negative"):
            cell = charcell.cell(path, road, allow_grey=True)
            assert cell.shape == (90, 46) and len(np.unique(cell)) >= 2, f"{road}: a constant cell"


def test_measure_many_keeps_order_and_reports_failures_as_the_batch(folder, tmp_path, colour):
    _, paths = folder
    rgb, _ = colour
    broken = tmp_path / "broken.bmp"
    broken.write_bytes(b"BM not a bitmap")
    files = [paths[1], str(tmp_path / "missing.bmp"), str(broken), paths[0], paths[5]]
    expected, status = batch_lines(files)
    records = charcell.measure_many(files, jobs=4)
    assert [r["path"] for r in records] == files
    assert "error" in records[1] and "error" in records[2] and "error" not in records[0]
    assert status == 1 and b"".join(_engine._json_line(r) for r in records) == expected
    mixed = charcell.measure_many([rgb, paths[2], rgb[..., 1]], jobs=2)
    assert without_path(mixed[0]) == without_path(charcell.measure(rgb))
    assert without_path(mixed[2]) == without_path(charcell.measure(rgb[..., 1]))
    assert charcell.measure_many([]) == []
    # One path is one source, not a string of one-letter paths.
    [one] = charcell.measure_many(paths[0])
    assert _engine._json_line(one) == _engine._json_line(charcell.measure_many([paths[0]])[0])


def test_measure_many_searches_folders_as_the_batch_does(folder, tmp_path):
    root, paths = folder
    # A picture given besides its folder is measured again: one record a source.
    sources = [str(root), paths[0]]
    records = charcell.measure_many(sources, jobs=2)
    found = [path for path, error in charcell.list_pictures([str(root)])]
    assert sorted(found) == sorted(paths) and found == sorted(found)
    assert [r["path"] for r in records] == found + [paths[0]]
    expected, status = batch_lines([str(root)])
    assert status == 0 and b"".join(_engine._json_line(r) for r in records[:len(found)]) == expected
    assert without_path(records[-1]) == without_path(records[found.index(paths[0])])


def test_a_folder_with_nothing_to_measure_raises_value_error_naming_it_as_given(folder, tmp_path):
    _, paths = folder
    (tmp_path / "empty").mkdir()
    (tmp_path / "notes" / "deeper").mkdir(parents=True)
    (tmp_path / "notes" / "read-me.txt").write_text("no pictures here")
    (tmp_path / "nested" / "inner").mkdir(parents=True)
    shutil.copy(paths[0], tmp_path / "nested" / "inner" / "a.bmp")
    calls = (charcell.measure_many, charcell.features, charcell.cells, charcell.frame)
    for named in (str(tmp_path / "empty") + "/", str(tmp_path / "notes")):
        for call in calls:
            with pytest.raises(ValueError) as raised:
                call([paths[0], named])
            assert str(raised.value) == "no pictures or samples found in " + named, call
    # Pictures in sub-folders alone make a folder that is not empty.
    nested = str(tmp_path / "nested")
    assert [r["path"] for r in charcell.measure_many([nested])] == [os.path.join(nested, "inner", "a.bmp")]
    assert len(charcell.features(nested)[0]) == len(charcell.cells(nested)[0]) == len(charcell.frame(nested)) == 1


BAD_SOURCES = [
    (np.zeros((90, 46), dtype=np.float64), TypeError, "uint8"),
    (np.zeros((90, 46), dtype=np.uint16), TypeError, "uint8"),
    (np.zeros((90, 46, 2), dtype=np.uint8), ValueError, "(90, 46, 2)"),
    (np.zeros((90,), dtype=np.uint8), ValueError, "(90)"),
    (np.zeros((2, 90, 46, 3), dtype=np.uint8), ValueError, "(height, width"),
    (np.zeros((0, 46), dtype=np.uint8), ValueError, "empty"),
    (np.zeros((90, 0, 3), dtype=np.uint8), ValueError, "empty"),
    (np.broadcast_to(np.zeros(1, dtype=np.uint8), (6000, 6000)), ValueError, "larger"),
    (42, TypeError, "int"),
    ([[0, 255]], TypeError, "list"),
]


@pytest.mark.parametrize("source,error,text", BAD_SOURCES)
def test_bad_sources_raise_before_anything_is_measured(folder, source, error, text):
    _, paths = folder
    for call in (charcell.measure, charcell.cell, lambda s: charcell.measure_many([paths[0], s])):
        with pytest.raises(error, match=re.escape(text)):
            call(source)


def test_unreadable_files_raise_the_os_error_open_would(folder, tmp_path):
    root, _ = folder
    missing = str(tmp_path / "missing.bmp")
    for path, error, number in ((missing, FileNotFoundError, errno.ENOENT), (str(root), IsADirectoryError, errno.EISDIR)):
        for call in (charcell.measure, charcell.cell):
            with pytest.raises(error) as raised:
                call(path)
            assert raised.value.errno == number and raised.value.filename == path
    # bytes and os.PathLike name the file as given
    with pytest.raises(FileNotFoundError) as raised:
        charcell.measure(tmp_path / "missing.bmp")
    assert raised.value.filename == missing


def test_files_that_are_no_picture_raise_os_error_with_the_reason(tmp_path):
    cases = {
        "words.png": (b"plain words", "is not a picture: no reader takes its content."),
        "broken.bmp": (b"BM not a bitmap", "Bitmap image is not valid. ("),
        "words.jpg": (b"plain words", "JPEG error #53: Not a JPEG file: starts with 0x70 0x6c."),
    }
    for name, (content, reason) in cases.items():
        path = tmp_path / name
        path.write_bytes(content)
        with pytest.raises(OSError) as raised:
            charcell.measure(str(path))
        assert type(raised.value) is OSError and reason in str(raised.value), name


def test_a_path_with_a_nul_is_refused_as_open_refuses_it(folder):
    _, paths = folder
    for call in (charcell.measure, charcell.cell, lambda p: charcell.measure_many([p])):
        with pytest.raises(ValueError, match="null byte"):
            call(paths[0] + "\0junk")


def test_rgba_arrays_measure_as_their_colours_do(colour):
    rgb, _ = colour
    bgr = rgb[..., ::-1]
    alpha = np.random.default_rng(3).integers(0, 256, rgb.shape[:2], dtype=np.uint8)[..., None]
    assert without_path(charcell.measure(np.concatenate([rgb, alpha], axis=2))) == without_path(charcell.measure(rgb))
    assert without_path(charcell.measure(np.concatenate([bgr, alpha], axis=2), bgr=True)) == \
        without_path(charcell.measure(rgb))


@pytest.mark.parametrize("road,text", [
    ("normalise sharpen", "the road takes only picture commands, not: sharpen"),
    ("normalize threshold otsu", "the road takes only picture commands, not: normalize (did you mean normalise?)"),
    ("normalise threshold 300", "threshold must be a number from 0 to 255 or otsu, not: 300"),
    ("normalise otsu", "the road takes only picture commands, not: otsu"),
    ("normalise threshold", "threshold needs N|otsu"),
    ("normalise threshold otsu grey", "the road never leaves a black-and-white cell"),
    ("normalise threshold otsu grey", "pass allow_grey=True"),
])
def test_bad_roads_raise_value_error(folder, road, text):
    _, paths = folder
    for call in (charcell.measure, charcell.cell, lambda p, r: charcell.measure_many([p], r)):
        with pytest.raises(ValueError, match=re.escape(text)):
            call(paths[0], road)


def test_help_documents_every_function():
    text = pydoc.render_doc(charcell, renderer=pydoc.plaintext)
    for name in charcell.__all__:
        if callable(getattr(charcell, name)):
            assert getattr(charcell, name).__doc__.strip()
            assert name + "(" in text
        else:  # a constant, shown with its value; the functions that use it tell its meaning
            assert name + " = " in text


def test_names_that_are_not_utf8_give_records_and_errors_that_give_the_name_back(tmp_path, folder):
    _, paths = folder
    odd = os.path.join(os.fsencode(tmp_path), b"caf\xe9")
    os.mkdir(odd)
    picture = os.path.join(odd, b"a.bmp")
    with open(paths[0], "rb") as source, open(picture, "wb") as f:
        f.write(source.read())
    missing = os.path.join(odd, b"missing.bmp")
    broken = os.path.join(odd, b"broken.png")
    with open(broken, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n cut")
    records = charcell.measure_many([picture, missing, broken, odd])
    assert [os.fsencode(r["path"]) for r in records] == [picture, missing, broken, picture, broken]
    assert "error" not in records[0] and "error" in records[1] and "error" in records[2]
    assert os.fsencode(records[1]["error"]).endswith(b"caf\xe9/missing.bmp: No such file or directory.")
    with pytest.raises(FileNotFoundError) as raised:
        charcell.measure(missing)
    assert os.fsencode(raised.value.filename) == missing
    with pytest.raises(OSError) as raised:
        charcell.measure(broken)
    assert b"caf\xe9" in os.fsencode(str(raised.value))


def test_record_dicts_have_the_keys_of_the_batch_lines_in_their_order(tmp_path, folder):
    import containers
    _, paths = folder
    broken = tmp_path / "broken.bmp"
    broken.write_bytes(b"BM cut short")
    # A sample, one whose code names no character, one cut short.
    levels = containers.character_levels(1, 30, 40)
    gnt = tmp_path / "samples.gnt"
    gnt.write_bytes(containers.gnt_sample(containers.gbk_tag("永"), 30, 40, levels)
                    + containers.gnt_sample(b"\xff\xff", 30, 40, levels)
                    + containers.gnt_sample(containers.gbk_tag("永"), 30, 40, levels)[:20])
    sources = [paths[0], str(broken), str(gnt)]
    lines, _ = batch_lines(sources)
    records = charcell.measure_many(sources)
    keys = [list(record) for record in records]
    assert keys == [list(json.loads(line)) for line in lines.splitlines()]
    assert len({tuple(k) for k in keys}) == 4  # measured, failed, a sample, an unreadable sample
    assert [record.get("label", "-") for record in records] == ["-", "-", "永", None, "-"]
    assert b"".join(_engine._json_line(record) for record in records) == lines


def test_a_label_that_is_not_utf8_goes_back_into_its_line(tmp_path, folder):
    import subprocess
    _, paths = folder
    labelled = os.path.join(os.fsencode(tmp_path), b"lat\xe9")
    os.mkdir(labelled)
    with open(paths[0], "rb") as source, open(os.path.join(labelled, b"a.bmp"), "wb") as f:
        f.write(source.read())
    with open(os.path.join(labelled, b"b.bmp"), "wb") as f:
        f.write(b"BM cut short")
    run = subprocess.run([os.environ["CHARCELL_CLI"], "batch", "--label-from-folder", "--jsonl", "-", labelled],
                         capture_output=True, timeout=120)
    lines = run.stdout.splitlines(keepends=True)
    assert len(lines) == 2
    for line in lines:
        record = json.loads(line)
        assert record["label"] == "lat\udce9"
        assert _engine._json_line(record) == line


# Early, Ctrl-C finds the module still taking the 400,000 sources in hand
# with the interpreter's lock held; later, measuring them without it.
@pytest.mark.parametrize("call", ["measure_many", "features"])
@pytest.mark.parametrize("delay", [0.02, 0.5])
def test_ctrl_c_stops_a_long_call_within_a_fraction_of_a_second(tmp_path, delay, call):
    import signal
    import subprocess
    import sys
    import time
    script = tmp_path / "long.py"
    script.write_text(
        "import sys, time, numpy as np, charcell\n"
        "cells = [np.full((120, 80), i % 256, dtype=np.uint8) for i in range(400000)]\n"
        "start = time.monotonic()\n"
        "try:\n"
        "    print('ready', flush=True)  # a Ctrl-C from here on, however soon, is the call's\n"
        "    charcell.CALL(cells, jobs=2)\n"
        "    print('finished', flush=True)\n"
        "except KeyboardInterrupt:\n"
        "    print('interrupted %.3f' % (time.monotonic() - start), flush=True)\n".replace("CALL", call))
    process = subprocess.Popen([sys.executable, str(script)], stdout=subprocess.PIPE, text=True)
    assert process.stdout.readline() == "ready\n"
    time.sleep(delay)
    sent = time.monotonic()
    process.send_signal(signal.SIGINT)
    line = process.stdout.readline()
    felt = time.monotonic() - sent
    process.wait(timeout=60)
    assert line.startswith("interrupted"), line
    assert felt < 1.0, "Ctrl-C took %.2f s to be felt" % felt


def test_samples_of_a_container_measure_as_the_batch_measures_them(tmp_path):
    import subprocess
    import sys
    subprocess.run([sys.executable, os.path.join(os.environ["CHARCELL_SOURCE"], "tests", "support", "containers.py"),
                    str(tmp_path)], check=True)
    with open(tmp_path / "manifest.json") as f:
        manifest = json.load(f)
    for container, expected in manifest.items():
        path = str(tmp_path / container)
        samples = list(charcell.samples(path))
        assert [(i, label, code) for i, label, code, _ in samples] == \
            [(s["index"], s["label"], s["label_code"]) for s in expected], container
        lines, _ = batch_lines([path])
        for (index, _, _, picture), line in zip(samples, lines.splitlines()):
            assert picture.dtype == np.uint8 and picture.ndim in (2, 3)
            batch = json.loads(line)
            assert without_path(charcell.measure(picture)) == \
                {k: v for k, v in batch.items() if k not in ("path", "index", "label", "label_code")}


def test_measure_many_copies_an_array_only_when_a_worker_takes_it(tmp_path):
    # 150 grey arrays of 1000 x 1000 hold 150 MB; copied whole before the work
    # (as 24-bit pictures) they would take three times that again.
    import subprocess
    import sys
    script = tmp_path / "peak.py"
    script.write_text(
        "import resource, numpy as np, charcell\n"
        "arrays = [np.full((1000, 1000), 200, dtype=np.uint8) for _ in range(150)]\n"
        "for a in arrays: a[300:700, 480:520] = 10\n"
        "before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss\n"
        "records = charcell.measure_many(arrays, jobs=2)\n"
        "assert all('error' not in r for r in records)\n"
        "print((resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before) // 1024)\n")
    run = subprocess.run([sys.executable, str(script)], capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    assert int(run.stdout) < 100, "measure_many grew the peak by %s MB" % run.stdout.strip()
