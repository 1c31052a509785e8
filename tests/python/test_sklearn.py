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
from charcell.sklearn import MQDF, CellFeatures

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


def blobs(count, seed=0):
    """Three classes in 6-D about nearly the same mean, each stretched along
    axes of its own: what tells them apart is their covariance, not where
    they lie."""
    rng = np.random.default_rng(seed)
    spreads = [[4, 0.3, 0.3, 1, 1, 1], [0.3, 4, 0.3, 1, 1, 1], [0.3, 0.3, 4, 1, 1, 1]]
    X = np.concatenate([rng.normal(0.2 * c, spread, (count, 6)) for c, spread in enumerate(spreads)])
    return X, np.repeat(["x", "y", "z"], count)


def test_mqdf_tells_apart_classes_a_nearest_mean_cannot():
    from sklearn.neighbors import NearestCentroid

    X, y = blobs(300)
    test_X, test_y = blobs(300, seed=1)
    mqdf = MQDF(k=2).fit(X, y).score(test_X, test_y)
    nearest_mean = NearestCentroid().fit(X, y).score(test_X, test_y)
    assert mqdf >= 0.85 and mqdf > nearest_mean + 0.3, (mqdf, nearest_mean)


def gaussian_g(X, members, delta=None):
    """The Gaussian's -2 log density (less d log 2 pi) with each class's own
    covariance, its zero eigenvalues (a class of fewer samples than
    features) replaced by delta: what MQDF is when k reaches the rank."""
    cov = np.cov(members, rowvar=False)
    values, vectors = np.linalg.eigh(cov)
    if delta is not None:
        values = np.where(values < 1e-9 * values.max(), delta, values)
    inverse = vectors @ np.diag(1 / values) @ vectors.T
    deviations = X - members.mean(axis=0)
    return np.einsum("ni,ij,nj->n", deviations, inverse, deviations) + np.log(values).sum()


@pytest.mark.parametrize("per_class,d,k,delta", [
    (40, 5, 4, "class"),  # k = d - 1: the full quadratic discriminant, minor eigenvalue as delta
    (6, 12, 5, 0.05),     # fewer samples than features: k = the rank, the rest delta
])
def test_mqdf_is_the_gaussian_discriminant_when_k_reaches_the_rank(per_class, d, k, delta):
    rng = np.random.default_rng(3)
    X = np.concatenate([rng.normal(c, rng.uniform(0.5, 2, d), (per_class, d)) @ rng.normal(0, 1, (d, d))
                        for c in range(3)])
    y = np.repeat([10, 20, 30], per_class)
    test = rng.normal(1, 3, (7, d))
    model = MQDF(k=k, delta=delta).fit(X, y)
    expected = np.stack([gaussian_g(test, X[y == c], None if delta == "class" else delta) for c in (10, 20, 30)],
                        axis=1)
    assert np.allclose(-model.decision_function(test), expected, rtol=1e-6)


def test_mqdf_defaults_follow_the_training_data():
    X, y = blobs(40)
    model = MQDF().fit(X, y)
    assert model.k_ == 5 and model.eigenvectors_.shape == (3, 6, 5)  # d - 1
    assert np.allclose(np.einsum("cdk,cdl->ckl", model.eigenvectors_, model.eigenvectors_), np.eye(5))
    assert MQDF().fit(X[::8], y[::8]).k_ == 4  # 5 a class: its size - 1
    # Fewer samples a class than features: one delta pooled over the classes,
    # more: each class its own.
    assert len(set(MQDF().fit(X[::8], y[::8]).deltas_)) == 1 and len(set(model.deltas_)) == 3


@pytest.mark.parametrize("projection,n_components,width", [("lda", None, 2), ("lda", 1, 1), ("pca", 4, 4)])
def test_mqdf_projects_first_when_asked(projection, n_components, width):
    rng = np.random.default_rng(2)
    X = np.concatenate([rng.normal(c, 1, (60, 10)) for c in range(3)])
    y = np.repeat(["a", "b", "c"], 60)
    model = MQDF(projection=projection, n_components=n_components).fit(X, y)
    assert model.means_.shape == (3, width) and model.score(X, y) >= 0.8


@pytest.mark.parametrize("fit,predict,error", [
    (lambda X, y: (X, np.zeros(len(y))), None, "only one class"),
    (lambda X, y: (np.where(np.arange(X.size).reshape(X.shape) == 7, np.nan, X), y), None, "NaN"),
    (lambda X, y: (np.where(np.arange(X.size).reshape(X.shape) == 7, np.inf, X), y), None, "infinity"),
    (lambda X, y: (X[:601], y[:601]), None, "class 'z' has 1"),
    (None, lambda X: X[:, :5], "6 features"),
    (None, lambda X: np.where(X > 3, np.nan, X), "NaN"),
])
def test_mqdf_refuses_what_it_cannot_learn_from(fit, predict, error):
    X, y = blobs(300)
    model = MQDF()
    if fit:
        with pytest.raises(ValueError, match=error):
            model.fit(*fit(X, y))
    else:
        with pytest.raises(ValueError, match=error):
            model.fit(X, y).predict(predict(X))


@pytest.mark.parametrize("parameters,error", [
    ({"k": 6}, "k must be"), ({"k": -1}, "k must be"), ({"k": 2.5}, "k must be"),
    ({"delta": 0.0}, "delta must be"), ({"delta": "mean"}, "delta must be"), ({"delta": np.nan}, "delta must be"),
    ({"projection": "ica"}, "projection must be"), ({"projection": "lda", "k": 2}, "after the projection"),
])
def test_mqdf_refuses_parameters_it_cannot_use(parameters, error):
    with pytest.raises(ValueError, match=error):
        MQDF(**parameters).fit(*blobs(20))


def test_mqdf_scores_agree_with_its_predictions_and_survive_pickling():
    X, y = blobs(100)
    model = MQDF().fit(X, y)
    scores, probabilities = model.decision_function(X), model.predict_proba(X)
    assert scores.shape == probabilities.shape == (300, 3) and list(model.classes_) == ["x", "y", "z"]
    assert np.array_equal(model.classes_[scores.argmax(axis=1)], model.predict(X))
    assert np.array_equal(probabilities.argmax(axis=1), scores.argmax(axis=1))
    assert np.allclose(probabilities.sum(axis=1), 1)
    again = pickle.loads(pickle.dumps(model))
    assert np.array_equal(again.predict(X), model.predict(X))
    assert np.array_equal(again.decision_function(X), scores)
    # Two classes: one score a sample, above zero for the second class.
    two = MQDF().fit(X[y != "z"], y[y != "z"])
    binary = two.decision_function(X)
    assert binary.shape == (300,) and np.array_equal(np.where(binary > 0, "y", "x"), two.predict(X))


@estimator_checks.parametrize_with_checks([MQDF(), MQDF(projection="lda")])
def test_mqdf_passes_scikit_learns_estimator_checks(estimator, check):
    check(estimator)
