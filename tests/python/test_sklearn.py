"""CellFeatures follows scikit-learn's conventions and learns in a pipeline."""
import pickle

import numpy as np
import pytest
from sklearn.base import clone
from sklearn.model_selection import cross_val_score
from sklearn.pipeline import make_pipeline
from sklearn.preprocessing import StandardScaler
from sklearn.svm import LinearSVC
from sklearn.utils import estimator_checks

import charcell
from charcell.sklearn import CellFeatures

SHAPES = ("plus", "tee", "ell")


def shapes(count, seed=0):
    """count pictures of each of three shapes, each one shifted, sized and
    noisy on its own: (N, 64, 48) uint8 pictures and their shapes' names."""
    rng = np.random.default_rng(seed)
    pictures, names = [], []
    for _ in range(count):
        for name in SHAPES:
            picture = rng.normal(225, 12, (64, 48)).clip(0, 255)
            x, y = rng.integers(21, 27), rng.integers(29, 35)
            half, thick = rng.integers(12, 18), rng.integers(2, 5)
            across = {"plus": y, "tee": y - half, "ell": y + half - thick}[name]
            down = {"plus": x, "tee": x, "ell": x - half}[name]
            picture[across:across + thick, x - half:x + half] = 30
            picture[y - half:y + half, down:down + thick] = 30
            pictures.append(picture.astype(np.uint8))
            names.append(name)
    return np.stack(pictures), np.array(names)


def test_a_pipeline_learns_the_shapes_under_cross_validation():
    pictures, names = shapes(20)
    model = make_pipeline(CellFeatures(jobs=2), StandardScaler(), LinearSVC(max_iter=5000))
    scores = cross_val_score(model, pictures, names, cv=3)
    assert scores.mean() >= 0.85 and scores.min() >= 0.75, scores
    # Nothing learnt from the pictures alone: shuffled labels fall to chance.
    shuffled = np.random.default_rng(1).permutation(names)
    assert cross_val_score(model, pictures, shuffled, cv=3).mean() < 0.7


def test_transform_gives_the_features_of_paths_grey_and_colour_pictures(folder):
    _, paths = folder
    pictures, _ = shapes(2)
    transformer = CellFeatures(road="normalise threshold 128").fit(pictures)
    expected = charcell.features(list(pictures), road="normalise threshold 128")[0]
    assert np.array_equal(transformer.transform(pictures), expected)
    assert np.array_equal(transformer.transform(np.repeat(pictures[..., None], 3, axis=3)), expected)
    by_path = charcell.features(paths, "normalise threshold 128")[0]
    assert np.array_equal(transformer.fit_transform(paths), by_path)
    assert np.array_equal(transformer.transform(np.array(paths)), by_path)
    with pytest.raises(charcell.SourcesFailed):
        transformer.transform(paths + ["missing.png"])


@pytest.mark.parametrize("data,error", [
    (np.zeros((4, 147), dtype=np.uint8), "(N, H, W)"),  # a feature matrix, not pictures
    (np.zeros((2, 30, 30), dtype=np.float64), "uint8"),
])
def test_what_is_no_picture_is_refused(data, error):
    with pytest.raises((ValueError, TypeError), match=error.replace("(", r"\(").replace(")", r"\)")):
        CellFeatures().fit_transform(data)


def test_parameters_clone_and_pickle_as_scikit_learn_expects():
    transformer = CellFeatures(road="normalise threshold otsu thin", jobs=2)
    assert transformer.get_params() == {"road": "normalise threshold otsu thin", "jobs": 2, "allow_grey": False,
                                        "kind": "design", "normalise": "moment", "size": 64}
    copy = clone(transformer).set_params(road="normalise grey", allow_grey=True)
    assert copy.get_params()["road"] == "normalise grey" and transformer.road == "normalise threshold otsu thin"
    pictures, _ = shapes(1)
    again = pickle.loads(pickle.dumps(copy))
    assert np.array_equal(again.transform(pictures), copy.transform(pictures))
    with pytest.raises(ValueError):
        CellFeatures(road="normalise sideways").fit(pictures)
    names = transformer.get_feature_names_out()
    assert names.tolist() == list(charcell.FEATURE_NAMES) and names.dtype == object
    frame = make_pipeline(CellFeatures()).set_output(transform="pandas").fit_transform(pictures)
    assert list(frame.columns) == list(charcell.FEATURE_NAMES)


# check_estimator itself runs nothing for an estimator whose input is not a
# 2-D numeric array (it warns and returns), and most of its checks feed such
# arrays. These are the ones about an estimator's parameters and tags, which
# apply to any input.
CONVENTION_CHECKS = [
    "check_no_attributes_set_in_init",
    "check_parameters_default_constructible",
    "check_get_params_invariance",
    "check_set_params",
    "check_estimator_get_tags_default_keys",
    "check_dont_overwrite_parameters",
]


@pytest.mark.parametrize("check", CONVENTION_CHECKS)
def test_scikit_learn_convention_checks(check):
    getattr(estimator_checks, check)("CellFeatures", CellFeatures())
