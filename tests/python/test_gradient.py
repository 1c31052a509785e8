"""The gradient feature from Python: its matrix beside the design's, every
normalisation by its name, and what the directions say of pictures whose
answer is known."""
import numpy as np
import pytest

import charcell
from conftest import batch_lines


def bars():
    """Two pictures: a bar across, a bar down."""
    pictures = np.full((2, 40, 40), 235, np.uint8)
    pictures[0, 17:23, 4:36] = 30
    pictures[1, 4:36, 17:23] = 30
    return pictures


@pytest.mark.parametrize("normalise", charcell.NORMALISATIONS)
def test_a_bar_across_is_up_and_down_and_a_bar_down_is_left_and_right(normalise):
    X, y, _ = charcell.features(bars(), kind="gradient", normalise=normalise)
    assert X.shape == (2, 512) and X.dtype == np.float32 and list(y) == [None, None]
    strength = X.reshape(2, 8, 64).sum(axis=2)  # by direction: 0 up, 2 right, 4 down, 6 left
    assert strength[0, [0, 4]].min() > 2 * strength[0, [2, 6]].max(), strength
    assert strength[1, [2, 6]].min() > 2 * strength[1, [0, 4]].max(), strength


def test_both_is_the_design_then_the_gradient_and_size_shapes_only_the_squares():
    pictures = bars()
    design, _, _ = charcell.features(pictures)
    both, _, _ = charcell.features(pictures, kind="both", normalise="line-density")
    gradient, _, _ = charcell.features(pictures, kind="gradient", normalise="line-density")
    assert both.shape == (2, 147 + 512)
    assert np.array_equal(both[:, :147], design.astype(np.float32)) and np.array_equal(both[:, 147:], gradient)
    for normalise, changes in (("moment", True), ("cell", False), ("none", False)):
        small = charcell.features(pictures, kind="gradient", normalise=normalise, size=32)[0]
        large = charcell.features(pictures, kind="gradient", normalise=normalise, size=96)[0]
        assert (not np.array_equal(small, large)) == changes, normalise


@pytest.mark.parametrize("arguments, message", [
    ({"normalise": "moments"}, 'unknown normalisation "moments": moment|line-density|cell|none'),
    ({"size": 7}, "the square's size must be 8 to 1024, not 7"),
    ({"kind": "gradients"}, 'unknown features "gradients"'),
])
def test_a_bad_choice_is_refused_naming_the_choices(arguments, message):
    with pytest.raises(ValueError, match=message):
        charcell.features(bars(), **dict({"kind": "gradient"}, **arguments))


def test_squares_left_at_their_own_sizes_stack_only_when_the_sizes_agree():
    same = charcell.cells(bars(), normalise="none")[0]
    assert same.shape == (2, 40, 40)
    mixed = [np.full((20, 10), 255, np.uint8), np.full((30, 12), 255, np.uint8)]
    mixed[0][5:10, 3:6] = mixed[1][5:20, 3:6] = 0
    with pytest.raises(ValueError, match=r'normalise="none" .* differ \(10 x 20, 12 x 30\)'):
        charcell.cells(mixed, normalise="none")
    assert [charcell.cell(picture, normalise="none").shape for picture in mixed] == [(20, 10), (30, 12)]


@pytest.mark.parametrize("normalise", charcell.NORMALISATIONS)
def test_records_carry_the_gradient_the_matrix_and_the_batch_give(folder, normalise):
    """measure and measure_many take the features' choices, and their records
    hold the rows features gives and, for files, the batch's very lines."""
    pictures = bars()
    X, _, _ = charcell.features(pictures, kind="gradient", normalise=normalise)
    for kind in ("gradient", "both"):
        records = charcell.measure_many(pictures, kind=kind, normalise=normalise)
        assert np.array_equal(np.stack([record["gradient"] for record in records]), X), kind
        assert np.array_equal(charcell.measure(pictures[1], kind=kind, normalise=normalise)["gradient"], X[1]), kind
    assert "gradient" not in charcell.measure_many(pictures)[0] and "gradient" not in charcell.measure(pictures[0])
    _, paths = folder
    expected, status = batch_lines(paths, options=["--features", "gradient", "--normalise", normalise])
    assert status == 0
    records = charcell.measure_many(paths, kind="gradient", normalise=normalise)
    assert b"".join(charcell._engine._json_line(record) for record in records) == expected


@pytest.mark.parametrize("call", [charcell.measure_many, charcell.measure])
def test_a_bad_feature_choice_is_refused_before_measuring(call):
    with pytest.raises(ValueError, match='unknown features "grad"'):
        call(bars()[0], kind="grad")
    with pytest.raises(ValueError, match="the square's size must be 8 to 1024, not 4"):
        call(bars()[0], kind="gradient", size=4)
