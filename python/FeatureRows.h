#pragma once

// Python's headers first (see PythonErrors.h).
#include <pybind11/pybind11.h>

#include <string>

namespace charcell::python {

// The features of many sources made into a matrix as the records come, so
// that no record outlives its row: (X, labels, sources, failures), X an
// int32 array of the measured ones, a row each of the default feature set's
// (charcell.FEATURE_NAMES), labels and sources a row each
// ((path, index); for an array None and its place among the arrays),
// failures (path, index, error); with chainCodes also each row's chain code
// as text ("2,2,4,4"). progress as RunPythonBatch takes it.
// kind, normalise and size as FeatureRequestOf takes them: X is int32 for a
// kind of counts (the design's), float32 otherwise.
pybind11::tuple FeatureRows(const pybind11::object& sources, const std::string& road, unsigned jobs, bool bgr,
                            bool allowGrey, bool chainCodes, const pybind11::object& progress,
                            const std::string& kind, const std::string& normalise, int size);

}  // namespace charcell::python
