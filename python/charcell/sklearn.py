"""The 147 features of charcell as a scikit-learn transformer.

    from sklearn.pipeline import make_pipeline
    from sklearn.preprocessing import StandardScaler
    from sklearn.svm import LinearSVC
    from charcell.sklearn import CellFeatures

    model = make_pipeline(CellFeatures(), StandardScaler(), LinearSVC())
    model.fit(paths, labels)          # or an (N, H, W) / (N, H, W, 3) uint8 array
    model.predict(more_paths)

Only this module imports scikit-learn (Debian's python3-sklearn).
"""

import numpy as np
from sklearn.base import BaseEstimator, TransformerMixin

from charcell.matrices import DEFAULT_ROAD, DEFAULT_SQUARE_SIZE, feature_names, features


class CellFeatures(TransformerMixin, BaseEstimator):
    """Turns pictures of characters into the (N, 147) int32 matrix of
    charcell.features, columns named by get_feature_names_out.

    road, allow_grey, jobs, kind, normalise, size: as charcell.features
    takes them; kind "gradient" or "both" gives float32.

    transform takes a list of sources (picture files, folders, containers,
    arrays) or one uint8 array of N pictures, (N, H, W) grey or (N, H, W, 3)
    RGB. It learns nothing, so fit only checks the parameters. A source that
    fails raises charcell.SourcesFailed: leaving it out would leave the rows
    out of step with the labels.
    """

    def __init__(self, road=DEFAULT_ROAD, jobs=0, allow_grey=False, kind="design", normalise="moment",
                 size=DEFAULT_SQUARE_SIZE):
        self.road = road
        self.jobs = jobs
        self.allow_grey = allow_grey
        self.kind = kind
        self.normalise = normalise
        self.size = size

    def _features(self, X):
        return features(X, self.road, self.jobs, allow_grey=self.allow_grey, kind=self.kind,
                        normalise=self.normalise, size=self.size)

    def fit(self, X, y=None):
        """Checks the road, kind, normalise and size (a bad one raises
        ValueError) and returns self."""
        self._features([])
        return self

    def transform(self, X):
        """The (N, 147) int32 features of the N pictures in X."""
        if isinstance(X, np.ndarray) and np.issubdtype(X.dtype, np.number) and X.ndim not in (3, 4):
            raise ValueError("an array of pictures is (N, H, W) or (N, H, W, 3), not of shape %s" % (X.shape,))
        matrix, _, _ = self._features(X)
        return matrix

    def get_feature_names_out(self, input_features=None):
        """The names of the kind's columns (charcell.feature_names(kind);
        charcell.FEATURE_NAMES for the default) as an array of str;
        input_features is ignored (the inputs are pictures, not columns)."""
        return np.asarray(feature_names(self.kind), dtype=object)

    def _more_tags(self):
        return {"stateless": True, "requires_fit": False, "X_types": ["3darray", "string"]}
