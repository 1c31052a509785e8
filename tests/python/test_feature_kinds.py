"""The feature kinds in Python, each from a fresh interpreter as a user's
script meets them: features(kind=...), feature_names, CellFeatures(kind=...)
and cells(normalise=...), held to the batch's records and to each other."""
import json
import os
import subprocess
import sys

import numpy as np

from conftest import batch_lines

KINDS = ["design", "gradient", "both"]


def fresh(script, *args):
    """What a new interpreter prints as JSON after running the script."""
    run = subprocess.run([sys.executable, "-c", script, *args], capture_output=True, text=True, timeout=120)
    assert run.returncode == 0, run.stderr
    return json.loads(run.stdout)


def design_row(record):
    directions = np.bincount(np.asarray(record["chain_code"], dtype=int), minlength=8)
    return (record["columns"] + record["rows"] + [record["centre_column"], record["centre_row"], record["area"]]
            + directions.tolist())


def test_each_kinds_columns_are_the_batch_records_numbers(folder):
    _, paths = folder
    options = ["--normalise", "line-density", "--size", "40"]
    records = [json.loads(line) for line in batch_lines(paths, options=["--features", "gradient"] + options)[0]
               .splitlines()]
    script = """if True:
        import json, sys
        import charcell
        out = {}
        for kind in %r:
            X, _, _ = charcell.features(sys.argv[1:], kind=kind, normalise="line-density", size=40)
            out[kind] = {"dtype": str(X.dtype), "rows": X.tolist(), "names": list(charcell.feature_names(kind))}
        out["FEATURE_NAMES"] = list(charcell.FEATURE_NAMES)
        print(json.dumps(out))
    """ % (KINDS,)
    got = fresh(script, *paths)
    gradient_names = ["grad_d%d_r%d_c%d" % (d, r, c) for d in range(8) for r in range(8) for c in range(8)]
    expected_names = {"design": got["FEATURE_NAMES"], "gradient": gradient_names,
                      "both": got["FEATURE_NAMES"] + gradient_names}
    assert len(got["FEATURE_NAMES"]) == 147
    for kind in KINDS:
        rows = {"design": [design_row(r) for r in records], "gradient": [r["gradient"] for r in records],
                "both": [design_row(r) + r["gradient"] for r in records]}[kind]
        assert got[kind]["names"] == expected_names[kind], kind
        assert got[kind]["dtype"] == ("int32" if kind == "design" else "float32"), kind
        # The record's text read back as float32 is the matrix's value, bit for bit.
        assert np.array_equal(np.asarray(got[kind]["rows"], np.float32), np.asarray(rows, np.float32)), kind


def test_the_transformer_gives_each_kinds_matrix_and_names(folder):
    _, paths = folder
    script = """if True:
        import json, sys
        import numpy as np
        import charcell
        from charcell.sklearn import CellFeatures
        out = []
        for kind, normalise, size in [("design", "moment", 64), ("gradient", "moment", 64),
                                      ("both", "cell", 64), ("gradient", "line-density", 24)]:
            model = CellFeatures(kind=kind, normalise=normalise, size=size)
            X = model.fit_transform(sys.argv[1:])
            expected, _, _ = charcell.features(sys.argv[1:], kind=kind, normalise=normalise, size=size)
            out.append([kind, X.dtype == expected.dtype and np.array_equal(X, expected), X.shape[1],
                        list(model.get_feature_names_out()), list(charcell.feature_names(kind)), X.tolist()])
        print(json.dumps(out))
    """
    got = fresh(script, *paths)
    for kind, equal, width, names, kind_names, _ in got:
        assert equal, kind
        assert names == kind_names and width == len(names), kind
    # The normalisation and the size reach the transformer's features.
    assert got[1][5] != got[3][5]


def test_cells_give_the_normalised_squares_the_batch_saves(folder, tmp_path):
    _, paths = folder
    out = tmp_path / "out"
    _, status = batch_lines(paths[:3], options=["--features", "gradient", "--size", "32", "--out", str(out)])
    assert status == 0
    script = """if True:
        import json, sys
        import charcell
        shapes = {}
        for normalise, size in [(None, 64), ("moment", 32), ("line-density", 20), ("cell", 32)]:
            stack, _, info = charcell.cells(sys.argv[1:], normalise=normalise, size=size)
            shapes[str(normalise)] = [list(stack.shape), str(stack.dtype)]
        squares, _, _ = charcell.cells(sys.argv[1:], normalise="moment", size=32)
        empty, _, _ = charcell.cells([], normalise="line-density", size=20)
        print(json.dumps({"shapes": shapes, "squares": squares.tolist(), "empty": list(empty.shape)}))
    """
    got = fresh(script, *paths[:3])
    assert got["shapes"] == {"None": [[3, 90, 46], "uint8"], "moment": [[3, 32, 32], "uint8"],
                             "line-density": [[3, 20, 20], "uint8"], "cell": [[3, 90, 46], "uint8"]}
    assert got["empty"] == [0, 20, 20]
    for path, square in zip(paths[:3], got["squares"]):
        saved = bmp_grey(out / "%2F" / os.path.relpath(path, "/") / "square.bmp")
        assert saved.tolist() == square, path


def bmp_grey(path):
    """The blue levels of a bottom-up 24-bit BMP file, top row first."""
    data = path.read_bytes()
    offset, width, height = (int.from_bytes(data[at:at + 4], "little", signed=True) for at in (10, 18, 22))
    stride = (width * 3 + 3) // 4 * 4
    rows = [np.frombuffer(data, np.uint8, width * 3, offset + y * stride)[0::3] for y in range(abs(height))]
    return np.array(rows[::-1] if height > 0 else rows)


def test_bad_kinds_normalisations_and_sizes_are_value_errors(folder):
    _, paths = folder
    script = """if True:
        import json
        import charcell
        from charcell.sklearn import CellFeatures
        calls = [lambda: charcell.features([], kind="shape"), lambda: charcell.features([], normalise="area"),
                 lambda: charcell.features([], kind="gradient", size=7), lambda: charcell.cells([], size=2000,
                 normalise="moment"), lambda: charcell.cells([], normalise="area"), lambda: charcell.feature_names("x"),
                 lambda: CellFeatures(kind="gradient", size=5000).fit([])]
        out = []
        for call in calls:
            try:
                call()
                out.append(None)
            except ValueError as error:
                out.append(str(error))
        print(json.dumps(out))
    """
    got = fresh(script)
    assert got[0] == 'unknown features "shape": design|gradient|both'
    assert got[1] == got[4] == 'unknown normalisation "area": moment|line-density|cell|none'
    assert got[2] == "the square's size must be 8 to 1024, not 7"
    assert got[3] == "the square's size must be 8 to 1024, not 2000"
    assert got[5].startswith("kind must be one of design, gradient, both")
    assert got[6] == "the square's size must be 8 to 1024, not 5000"
