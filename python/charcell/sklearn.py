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

from charcell.matrices import DEFAULT_ROAD, FEATURE_NAMES, features


class CellFeatures(TransformerMixin, BaseEstimator):
    """Turns pictures of characters into the (N, 147) int32 matrix of
    charcell.features, columns named by get_feature_names_out.

    road, allow_grey, jobs: as charcell.features takes them.

    transform takes a list of sources (picture files, folders, containers,
    arrays) or one uint8 array of N pictures, (N, H, W) grey or (N, H, W, 3)
    RGB. It learns nothing, so fit only checks the parameters. A source that
    fails raises charcell.SourcesFailed: leaving it out would leave the rows
    out of step with the labels.
    """

    def __init__(self, road=DEFAULT_ROAD, jobs=0, allow_grey=False):
        self.road = road
        self.jobs = jobs
        self.allow_grey = allow_grey

    def fit(self, X, y=None):
        """Checks the road (a bad one raises ValueError) and returns self."""
        features([], self.road, self.jobs, allow_grey=self.allow_grey)
        return self

    def transform(self, X):
        """The (N, 147) int32 features of the N pictures in X."""
        if isinstance(X, np.ndarray) and np.issubdtype(X.dtype, np.number) and X.ndim not in (3, 4):
            raise ValueError("an array of pictures is (N, H, W) or (N, H, W, 3), not of shape %s" % (X.shape,))
        matrix, _, _ = features(X, self.road, self.jobs, allow_grey=self.allow_grey)
        return matrix

    def get_feature_names_out(self, input_features=None):
        """charcell.FEATURE_NAMES as an array of str; input_features is ignored
        (the inputs are pictures, not columns)."""
        return np.asarray(FEATURE_NAMES, dtype=object)

    def _more_tags(self):
        return {"stateless": True, "requires_fit": False, "X_types": ["3darray", "string"]}
