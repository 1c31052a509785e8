"""features, cells and frame: the records' own numbers in a fixed-length
matrix, row for row with their sources, and no failure hidden as a row."""
import collections
import json
import os
import pydoc
import subprocess
import sys

import numpy as np
import pytest

import charcell

WHITE = np.full((60, 40), 250, dtype=np.uint8)  # no black pixel: an empty chain code


def bar(width=40, height=60, across=True):
    picture = WHITE.copy()
    if across:
        picture[28:33, 5:35] = 20
    else:
        picture[8:52, 18:23] = 20
    return picture


def expected_row(record):
    """A record's feature vector, built by hand from its keys."""
    directions = collections.Counter(record["chain_code"].tolist())
    return (record["columns"].tolist() + record["rows"].tolist()
            + [record["centre_column"], record["centre_row"], record["area"]]
            + [directions.get(d, 0) for d in range(8)])


@pytest.fixture
def broken(tmp_path):
    """A file that is no picture and a path that does not exist."""
    path = tmp_path / "broken.bmp"
    path.write_bytes(b"BM" + bytes(60))
    return str(path), str(tmp_path / "missing.png")


def test_feature_names_are_the_documented_vector():
    names = charcell.FEATURE_NAMES
    assert len(names) == len(set(names)) == 147
    assert names[:2] == ("column_0", "column_1") and names[45] == "column_45"
    assert names[46] == "row_0" and names[135] == "row_89"
    assert names[136:139] == ("centre_column", "centre_row", "area")
    assert names[139:] == tuple("direction_%d" % d for d in range(8))
    text = pydoc.render_doc(charcell, renderer=pydoc.plaintext)
    for documented in ["FEATURE_NAMES", "column_0 .. column_45", "row_0 .. row_89", "centre_column",
                       "centre_row", "area", "direction_0 .. direction_7", "4 down", "def features",
                       "def cells", "def frame", "class SourcesFailed", "class SampleInfo"]:
        assert documented.replace("def ", "") in text, documented


def test_features_are_the_records_numbers_for_files_folders_and_arrays(folder):
    root, paths = folder
    # Chain codes of every length, an empty one between two others, so that
    # no record's direction counts spill into its neighbour's.
    sources = [str(root), paths[1], bar(), WHITE, bar(across=False)]
    records = charcell.measure_many(sources)
    X, y, info = charcell.features(sources, jobs=2)
    assert X.dtype == np.int32 and X.shape == (len(records), 147) == (len(paths) + 4, 147)
    assert X.tolist() == [expected_row(r) for r in records]
    assert (X[:, 139:].sum(axis=1) == [r["chain_length"] for r in records]).all()
    assert X[len(paths) + 2, 139:].tolist() == [0] * 8 and X[len(paths) + 1, 139:].sum() > 0
    found = [path for path, _ in charcell.list_pictures([str(root)])]
    assert list(info) == [(p, None) for p in found + [paths[1]]] + [(None, 0), (None, 1), (None, 2)]
    assert info.failures == []
    assert y.dtype == object and y.tolist() == [None] * len(records)


def test_an_array_of_pictures_is_many_sources():
    stack = np.stack([bar(), WHITE, bar(across=False)])
    X, _, info = charcell.features(stack, road="normalise threshold 128")
    assert X.tolist() == charcell.features(list(stack), road="normalise threshold 128")[0].tolist()
    assert list(info) == [(None, 0), (None, 1), (None, 2)]
    colour = np.repeat(stack[..., None], 3, axis=3)
    assert charcell.features(colour)[0].tolist() == charcell.features(stack)[0].tolist()


def test_labels_and_indices_of_container_samples_follow_their_rows(folder, tmp_path):
    # Samples of a container carry index and label; pictures neither. A
    # sample that cannot be read is left out of the rows, and the reading
    # goes on after it.
    import containers

    _, paths = folder
    gnt = str(tmp_path / "set.gnt")
    with open(gnt, "wb") as f:
        f.write(containers.gnt_sample(containers.gbk_tag("一"), 30, 40, containers.character_levels(1, 30, 40)))
        f.write(containers.gnt_sample(containers.gbk_tag("二"), 0, 7, b""))
        f.write(containers.gnt_sample(containers.gbk_tag("三"), 35, 42, containers.character_levels(3, 35, 42)))
    reason = "The sample's picture has no pixels (0 x 7)."
    for call in (charcell.features, charcell.cells):
        _, y, info = call([gnt, paths[3]], errors="skip")
        assert y.tolist() == ["一", "三", None] and list(info) == [(gnt, 0), (gnt, 2), (paths[3], None)]
        assert info.failures == [(gnt, 1, reason)]
        with pytest.raises(charcell.SourcesFailed, match=r"set\.gnt\[1\]: The sample's picture has no pixels"):
            call([gnt, paths[3]])
    table = charcell.frame([gnt, paths[3]], errors="skip")
    assert table["label"].tolist() == ["一", "三", None]
    assert table["index"].tolist()[:2] == [0, 2] and table["index"].isna().tolist() == [False, False, True]


def test_container_samples_give_their_labels_and_indices(tmp_path):
    import containers

    manifest = containers.write_all(str(tmp_path))
    # An IDX file's labels are its classes' numbers; every other container's are text.
    expected = [(str(tmp_path / name), sample["index"], int(sample["label"]) if "idx" in name else sample["label"])
                for name in sorted(manifest) for sample in manifest[name]]
    # A container given as a file and the folders holding the others.
    sources = [str(tmp_path / "casia" / "1001-c.gnt"), str(tmp_path / "etl"), str(tmp_path / "mnist"),
               str(tmp_path / "tar")]
    records = charcell.measure_many(sources)
    X, y, info = charcell.features(sources, jobs=2)
    assert [(path, index, label) for (path, index), label in zip(info, y)] == expected
    assert X.tolist() == [expected_row(r) for r in records]
    table = charcell.frame(sources)
    assert table["label"].tolist() == y.tolist() and table["index"].tolist() == [i for _, i, _ in expected]
    # cells gives the same rows, each the cell of the sample's picture.
    stack, y_cells, info_cells = charcell.cells(sources)
    assert list(info_cells) == list(info) and y_cells.tolist() == y.tolist()
    pictures = {(str(tmp_path / name), index): picture for name in manifest
                for index, _, _, picture in charcell.samples(str(tmp_path / name))}
    for one, source in zip(stack, info):
        assert np.array_equal(one, charcell.cell(pictures[source]))
    assert ((stack == 0).sum(axis=(1, 2)) == X[:, 138]).all()


@pytest.mark.parametrize("call", [charcell.features, charcell.cells, charcell.frame])
def test_failures_raise_all_together_or_are_left_out_and_listed(folder, broken, call):
    _, paths = folder
    bad, missing = broken
    sources = [paths[0], bad, bar(), missing, paths[1]]
    with pytest.raises(charcell.SourcesFailed) as raised:
        call(sources)
    assert [(path, index) for path, index, _ in raised.value.failures] == [(bad, None), (missing, None)]
    assert bad in str(raised.value) and missing in str(raised.value) and "2 of the sources failed" in str(raised.value)
    assert all(error for _, _, error in raised.value.failures)

    result = call(sources, errors="skip")
    good = charcell.features([paths[0], bar(), paths[1]])[0]
    if call is charcell.frame:
        assert result[list(charcell.FEATURE_NAMES)].to_numpy().tolist() == good.tolist()
        assert result["path"].tolist() == [paths[0], None, paths[1]]
        failures = result.attrs["failures"]
    else:
        values, y, info = result
        assert len(values) == len(y) == len(info) == 3
        if call is charcell.features:
            assert values.tolist() == good.tolist()
        assert list(info) == [(paths[0], None), (None, 0), (paths[1], None)]
        failures = info.failures
    assert [(path, index) for path, index, _ in failures] == [(bad, None), (missing, None)]
    assert "No such file" in failures[1][2]

    with pytest.raises(ValueError, match="errors"):
        call(sources, errors="ignore")


def test_nothing_measured_is_an_empty_matrix_not_an_error(broken):
    X, y, info = charcell.features(list(broken), errors="skip")
    assert X.shape == (0, 147) and X.dtype == np.int32 and len(y) == 0 and len(info.failures) == 2
    stack, y, info = charcell.cells([], errors="skip")
    assert stack.shape == (0, 90, 46) and stack.dtype == np.uint8 and len(y) == 0 == len(info)
    X, y, info = charcell.features(broken[0], errors="skip")  # one path, one source
    assert X.shape == (0, 147) and [path for path, _, _ in info.failures] == [broken[0]]


def test_an_array_is_one_picture_when_its_shape_can_be_one(tmp_path):
    """(40, 30, 3) is one colour picture, not 40 grey pictures of 30 x 3; a
    stack is an array whose shape cannot be one picture, and every call
    counts the same rows."""
    import pathlib
    picture = bar()
    colour = np.stack([picture, picture, picture], axis=-1)
    stack = np.stack([bar(), bar(across=False), WHITE])
    cases = [
        (picture, 1), (colour, 1), (np.dstack([colour, np.full(picture.shape, 255, np.uint8)]), 1),
        (stack, 3), (stack[..., None], 3), (np.stack([colour] * 2), 2),
    ]
    for sources, rows in cases:
        X, _, info = charcell.features(sources)
        assert X.shape[0] == rows == len(info), sources.shape
        assert len(charcell.measure_many(sources)) == rows, sources.shape
        assert charcell.cells(sources)[0].shape[0] == rows, sources.shape
    assert (charcell.features(colour)[0] == charcell.features([picture])[0]).all()
    assert (charcell.features(stack[..., None])[0] == charcell.features(stack)[0]).all()
    path = tmp_path / "one.bmp"
    path.write_bytes(b"BM")
    for one in (str(path), bytes(path), pathlib.Path(path)):
        assert len(charcell.features(one, errors="skip")[2].failures) == 1
    # Messages name what the caller gave.
    with pytest.raises(ValueError, match=r"\(2, 40, 30, 2\) array"):
        charcell.features(np.zeros((2, 40, 30, 2), np.uint8))
    with pytest.raises(TypeError, match=r"\(3, 60, 40\) array is of dtype float64.*astype"):
        charcell.features(stack.astype(float))


def test_cells_are_the_cells_of_the_same_rows_as_the_features(folder):
    root, paths = folder
    sources = [str(root), paths[2], bar(), str(root)]
    stack, y, info = charcell.cells(sources, road="normalise threshold otsu thin")
    X, y_features, info_features = charcell.features(sources, road="normalise threshold otsu thin")
    assert stack.shape == (len(X), 90, 46) and stack.dtype == np.uint8
    assert list(info) == list(info_features) and y.tolist() == y_features.tolist()
    for one, (path, index) in zip(stack, info):
        source = bar() if path is None else path
        assert np.array_equal(one, charcell.cell(source, "normalise threshold otsu thin"))
    # The area counts the cell's black pixels, row for row.
    assert ((stack == 0).sum(axis=(1, 2)) == X[:, 138]).all()


def test_frame_holds_the_features_and_the_chain_code_as_text(folder):
    _, paths = folder
    sources = paths[:3] + [WHITE]
    table = charcell.frame(sources, road="normalise threshold 128")
    X, _, _ = charcell.features(sources, road="normalise threshold 128")
    records = charcell.measure_many(sources, "normalise threshold 128")
    assert list(table.columns) == ["path", "index", "label"] + list(charcell.FEATURE_NAMES) + ["chain_code"]
    assert table[list(charcell.FEATURE_NAMES)].to_numpy().tolist() == X.tolist()
    assert all(str(t) == "int32" for t in table[list(charcell.FEATURE_NAMES)].dtypes)
    assert table["chain_code"].tolist() == [",".join(map(str, r["chain_code"].tolist())) for r in records]
    assert table["chain_code"].iloc[3] == "" and table["path"].tolist() == paths[:3] + [None]
    assert table["index"].tolist()[3] == 0 and table["index"].isna().tolist() == [True] * 3 + [False]
    assert table["label"].isna().all()


def test_idx_class_numbers_are_integer_labels_and_text_labels_stay_text(tmp_path):
    """y of an IDX file is its classes' numbers as int64, as a learner's
    metrics compare them with predictions; a tar shard's "12" stays the text
    it is, and the records keep the label as text in every case."""
    import containers

    manifest = containers.write_all(str(tmp_path))
    idx = next(str(tmp_path / name) for name in manifest if "idx3" in name)
    tar = next(str(tmp_path / name) for name in manifest if name.endswith(".tar"))
    script = """if True:
        import json, sys, charcell
        idx, tar = sys.argv[1:]
        out = {}
        for name, sources in (("idx", [idx]), ("tar", [tar]), ("both", [idx, tar])):
            _, y, _ = charcell.features(sources)
            _, y_cells, _ = charcell.cells(sources)
            frame = charcell.frame(sources)
            out[name] = [str(y.dtype), [[type(v).__name__, str(v)] for v in y.tolist()], str(y_cells.dtype),
                         y_cells.tolist() == y.tolist(), frame["label"].tolist() == y.tolist()]
        out["records"] = [r["label"] for r in charcell.measure_many([idx])]
        print(json.dumps(out))
    """
    run = subprocess.run([sys.executable, "-c", script, idx, tar], capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    got = json.loads(run.stdout)
    classes = [sample["label_code"] for sample in manifest[os.path.relpath(idx, tmp_path)]]
    tar_labels = [sample["label"] for sample in manifest[os.path.relpath(tar, tmp_path)]]
    numbers = [["int", code] for code in classes]
    texts = [["str", label] for label in tar_labels]
    assert got["idx"] == ["int64", numbers, "int64", True, True]
    assert got["tar"] == ["object", texts, "object", True, True]
    assert "12" in tar_labels
    assert got["both"] == ["object", numbers + texts, "object", True, True]
    assert got["records"] == classes


def test_importing_charcell_imports_neither_pandas_nor_scikit_learn(folder):
    _, paths = folder
    script = ("import sys, charcell; charcell.features(%r); charcell.cells(%r);"
              "print('pandas' in sys.modules, 'sklearn' in sys.modules)" % (paths[:1], paths[:1]))
    run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
    assert run.returncode == 0, run.stderr
    assert run.stdout.split() == ["False", "False"]


def test_progress_counts_each_sample_of_a_container(tmp_path):
    """The callback's last call says every record done of as many as the run
    gives, a container's samples each, in every call that takes it."""
    from conftest import write_gnt
    write_gnt(tmp_path / "set.gnt", 300)
    sources = [str(tmp_path / "set.gnt"), bar(), str(tmp_path / "missing.png")]
    calls = {
        "measure_many": lambda progress: charcell.measure_many(sources, progress=progress),
        "features": lambda progress: charcell.features(sources, errors="skip", progress=progress),
        "frame": lambda progress: charcell.frame(sources, errors="skip", progress=progress),
    }
    for name, call in calls.items():
        seen = []
        call(lambda done, total: seen.append((done, total)))
        assert seen and seen[-1] == (302, 302), (name, seen)
        assert all(total == 302 and 0 <= done <= 302 for done, total in seen), (name, seen)


def test_a_progress_callback_that_raises_stops_the_run():
    def refuse(done, total):
        raise RuntimeError("stop here")

    with pytest.raises(RuntimeError, match="stop here"):
        charcell.measure_many([bar()] * 2000, progress=refuse)
    with pytest.raises(TypeError, match="progress"):
        charcell.measure_many([bar()], progress=3)
