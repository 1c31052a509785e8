"""charcell for scikit-learn: the 147 features as a transformer, and MQDF,
the classifier of character recognisers.

    from sklearn.pipeline import make_pipeline
    from sklearn.preprocessing import StandardScaler
    from sklearn.svm import LinearSVC
    from charcell.sklearn import CellFeatures

    model = make_pipeline(CellFeatures(), StandardScaler(), LinearSVC())
    model.fit(paths, labels)          # or an (N, H, W) / (N, H, W, 3) uint8 array
    model.predict(more_paths)

    from charcell.sklearn import MQDF
    X, y, _ = charcell.features(sources, kind="gradient", normalise="moment")
    MQDF().fit(X, y).predict(more_X)    # the feature's values are square roots already

Only this module imports scikit-learn (Debian's python3-sklearn).
"""

import numbers

import numpy as np
from sklearn.base import BaseEstimator, ClassifierMixin, TransformerMixin
from sklearn.utils.multiclass import check_classification_targets
from sklearn.utils.validation import check_is_fitted

from charcell.matrices import DEFAULT_ROAD, DEFAULT_SQUARE_SIZE, feature_names, features


class CellFeatures(TransformerMixin, BaseEstimator):
    """Turns pictures of characters into the matrix of charcell.features,
    columns named by get_feature_names_out: by default the (N, 147) int32
    design's features.

    road, allow_grey, jobs, kind, normalise, size: as charcell.features
    takes them; kind "gradient" (N, 512) or "both" (N, 659) gives float32,
    measured on the square that normalise and size make.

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
        """The features of the N pictures in X, one row a picture, of the kind asked."""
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


class MQDF(ClassifierMixin, BaseEstimator):
    """The modified quadratic discriminant function, the classifier of
    character recognisers: each class a Gaussian whose k largest variances
    are its own and whose other d - k are one constant, delta. A sample goes
    to the class of least

        g_i(x) = sum_j<k ((x - m_i).phi_ij)^2 / lambda_ij
                 + (|x - m_i|^2 - sum_j<k ((x - m_i).phi_ij)^2) / delta_i
                 + sum_j<k log lambda_ij + (d - k) log delta_i

    with m_i the class's mean and lambda_ij, phi_ij the k largest eigenvalues
    of its covariance and their eigenvectors.

    k: how many eigenvectors a class keeps, 0 <= k < d; None takes
      min(30, d - 1, the smallest class's size - 1), beyond which a class's
      covariance has no more to tell.
    delta: the minor variance. A float > 0 is taken for every class.
      "class": each class the mean of its own minor eigenvalues (those after
      the k-th). "pooled": for every class the mean of the minor eigenvalues
      of the within-class covariance pooled over the classes. "auto" (the
      default) is "class" when every class has more samples than features,
      else "pooled": a class of fewer samples than features has a covariance
      of rank below d, whose minor eigenvalues are zero, not small.
      No principal eigenvalue is taken below its class's delta: directions
      a class hardly varies in would otherwise count for more than those it
      was never seen to vary in.
    projection: None, "lda" (scikit-learn's LinearDiscriminantAnalysis,
      eigen solver with Ledoit-Wolf shrinkage) or "pca", fitted on the
      training data first, to n_components (None: at most classes - 1 for
      "lda", every component for "pca"); ignored without a projection.

    decision_function is -g (shape (n, classes); (n,) for two classes, the
    second class's -g less the first's, as scikit-learn's binary classifiers
    give it). predict_proba is the softmax of -g / 2, the posterior if the
    classes were these Gaussians with equal priors: an approximation, sharp
    where the model is wrong. The fitted model: classes_, means_ (classes,
    d), eigenvectors_ (classes, d, k), eigenvalues_ (classes, k), deltas_
    (classes,), k_, projection_ (the fitted projection or None).
    """

    def __init__(self, k=None, delta="auto", projection=None, n_components=None):
        self.k = k
        self.delta = delta
        self.projection = projection
        self.n_components = n_components

    def fit(self, X, y):
        X, y = self._validate_data(X, y, dtype=np.float64)
        check_classification_targets(y)
        self.classes_, codes = np.unique(y, return_inverse=True)
        if len(self.classes_) < 2:
            raise ValueError("MQDF needs at least 2 classes; the labels hold only one class, %r" % (self.classes_[0],))
        sizes = np.bincount(codes)
        if sizes.min() < 2:
            raise ValueError("every class needs at least 2 samples; class %r has 1" % (self.classes_[sizes.argmin()],))
        self.projection_ = self._fit_projection(X, y)
        Z = X if self.projection_ is None else self.projection_.transform(X)
        # Centred once on the whole set, the expansion |x - m|^2 = |x|^2 - 2 x.m + |m|^2
        # at predict time does not lose the distances to the size of the values.
        self.centre_ = Z.mean(axis=0)
        Z = Z - self.centre_
        d = Z.shape[1]
        self.k_ = self._k(d, sizes.min())
        self.means_ = np.stack([Z[codes == c].mean(axis=0) for c in range(len(self.classes_))])
        deviations = Z - self.means_[codes]
        spectra = [_top_eigen(deviations[codes == c], self.k_) for c in range(len(self.classes_))]
        minor = np.array([(trace - values.sum()) / (d - self.k_) for values, _, trace in spectra])
        self.deltas_ = self._deltas(minor, deviations, sizes, d)
        self.eigenvalues_ = np.maximum(np.stack([values for values, _, _ in spectra]), self.deltas_[:, None])
        self.eigenvectors_ = np.stack([vectors for _, vectors, _ in spectra])
        return self

    def _fit_projection(self, X, y):
        if self.projection is None:
            return None
        if self.projection == "lda":
            from sklearn.discriminant_analysis import LinearDiscriminantAnalysis
            return LinearDiscriminantAnalysis(solver="eigen", shrinkage="auto", n_components=self.n_components).fit(X, y)
        if self.projection == "pca":
            from sklearn.decomposition import PCA
            return PCA(n_components=self.n_components).fit(X)
        raise ValueError('projection must be None, "lda" or "pca", not %r' % (self.projection,))

    def _k(self, d, smallest):
        if self.k is None:
            return max(0, min(30, d - 1, smallest - 1))
        if isinstance(self.k, bool) or not isinstance(self.k, numbers.Integral) or not 0 <= self.k < d:
            raise ValueError("k must be an integer from 0 to d - 1 = %d (the features%s), not %r"
                             % (d - 1, "" if self.projection is None else " after the projection", self.k))
        return int(self.k)

    def _deltas(self, minor, deviations, sizes, d):
        classes = len(sizes)
        delta = self.delta
        if delta == "auto":
            delta = "class" if sizes.min() > d else "pooled"
        if delta == "class":
            found = minor
        elif delta == "pooled":
            pooled = deviations.T @ deviations / (len(deviations) - classes)
            values = np.linalg.eigvalsh(pooled)[::-1]
            found = np.full(classes, values[self.k_:].mean())
        elif isinstance(delta, numbers.Real) and not isinstance(delta, bool) and np.isfinite(delta) and delta > 0:
            return np.full(classes, float(delta))
        else:
            raise ValueError('delta must be a number > 0, "auto", "class" or "pooled", not %r' % (delta,))
        # Constant features leave nothing to divide by; a floor far under any
        # variance the data has keeps g finite without changing which class wins.
        variance = float(np.mean(deviations * deviations))
        return np.maximum(found, 1e-9 * variance if variance > 0 else 1.0)

    def _g(self, X):
        """g of every sample (rows) for every class (columns)."""
        check_is_fitted(self)
        X = self._validate_data(X, dtype=np.float64, reset=False)
        Z = (X if self.projection_ is None else self.projection_.transform(X)) - self.centre_
        classes, d, k = self.eigenvectors_.shape
        vectors = self.eigenvectors_.transpose(1, 0, 2).reshape(d, classes * k)
        mean_along = np.einsum("cd,cdk->ck", self.means_, self.eigenvectors_)
        constant = np.log(self.eigenvalues_).sum(axis=1) + (d - k) * np.log(self.deltas_)
        g = np.empty((len(Z), classes))
        # In blocks of rows: a block's projections, rows x classes x k, stay a few MB.
        step = max(1, 2_000_000 // max(classes * max(k, 1), 1))
        for start in range(0, len(Z), step):
            z = Z[start:start + step]
            along = (z @ vectors).reshape(len(z), classes, k) - mean_along
            along2 = along * along
            distance = (z * z).sum(axis=1)[:, None] - 2 * z @ self.means_.T + (self.means_ ** 2).sum(axis=1)
            residual = np.maximum(distance - along2.sum(axis=2), 0)
            g[start:start + step] = (along2 / self.eigenvalues_).sum(axis=2) + residual / self.deltas_ + constant
        return g

    def decision_function(self, X):
        """-g: (n, classes), or (n,) for two classes (the second's less the first's)."""
        scores = -self._g(X)
        return scores[:, 1] - scores[:, 0] if len(self.classes_) == 2 else scores

    def predict(self, X):
        """The class of least g for each sample."""
        least = self._g(X).argmin(axis=1)
        return self.classes_[least]

    def predict_proba(self, X):
        """The softmax of -g / 2 (columns in the order of classes_); an
        approximation, see the class's help."""
        half = -self._g(X) / 2
        half -= half.max(axis=1, keepdims=True)
        e = np.exp(half)
        return e / e.sum(axis=1, keepdims=True)


def _top_eigen(deviations, k):
    """The k largest eigenvalues of the covariance of deviations (rows, from
    their class's mean), their unit eigenvectors as columns (d, k), and the
    covariance's trace. A class of fewer samples than features is solved on
    its n x n Gram matrix, which has the same nonzero eigenvalues."""
    n, d = deviations.shape
    scale = 1.0 / (n - 1)
    trace = float((deviations * deviations).sum()) * scale
    if n >= d:
        values, vectors = np.linalg.eigh(deviations.T @ deviations * scale)
        return np.maximum(values[::-1][:k], 0), vectors[:, ::-1][:, :k], trace
    values, u = np.linalg.eigh(deviations @ deviations.T * scale)
    values, u = np.maximum(values[::-1][:k], 0), u[:, ::-1][:, :k]
    # The columns of deviations.T @ u are the eigenvectors, of length
    # sqrt((n - 1) lambda). QR makes them unit; those of the eigenvalues that
    # are zero (and any beyond the n the Gram matrix has) it completes to an
    # orthonormal set, which the floor at delta then weighs as minor.
    q, _ = np.linalg.qr(deviations.T @ u, mode="complete" if k > n else "reduced")
    return np.concatenate([values, np.zeros(k - len(values))]), q[:, :k], trace
