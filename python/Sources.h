#pragma once

// Python's headers first (see PythonErrors.h).
#include <pybind11/pybind11.h>

#include "batch/BatchInputs.h"
#include "batch/BatchRun.h"
#include "batch/FeatureRequest.h"
#include "road/PictureStep.h"

#include <string>
#include <vector>

namespace charcell::python {

// One source as the batch takes it: a path (a file, or for the calls on many
// sources a folder too), or the pixels of a numpy array.
BatchInput InputOf(const pybind11::handle& source, bool bgr);

// The road of a road text, checked; ValueError names what is wrong.
std::vector<PictureStep> RoadOf(const std::string& road, bool allowGrey);

BatchSettings SettingsOf(const std::string& road, bool allowGrey, unsigned jobs);

// kind, normalise and size as every call that takes them has them, checked
// by FeatureRequestOf; ValueError names what is wrong.
FeatureRequest RequestOf(const std::string& kind, const std::string& normalise, int size);
// The normalised square alone, checked the same way.
GradientRequest SquareOf(const std::string& normalise, int size);

// The sources of a call on many characters (`call`) as a list, which holds
// the arrays while the workers read them: one path is one source, an array
// one picture or a stack of them as its shape says, anything else an
// iterable of sources. Raises TypeError or ValueError naming the shape and
// dtype the caller gave.
pybind11::list SourcesOf(const pybind11::handle& sources, const char* call);

std::vector<BatchInput> InputsOf(const pybind11::list& sources, bool bgr);

// Paths alone (inputs to list or plan), as bytes.
std::vector<BatchInput> PathsOf(const pybind11::iterable& paths, const char* call);

}  // namespace charcell::python
