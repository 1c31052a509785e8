#pragma once

// Python's headers first (see PythonErrors.h).
#include <pybind11/pybind11.h>

#include <cstddef>
#include <string>

namespace charcell::python {

// The run's plan as the batch walks its inputs, each file once: (items,
// nothing_found), items a list of (path, error, ranges), error None unless the
// input could not even be listed, ranges None for a picture or a list of a
// container's ranges of at most `samples` items, (start, stop, from, offset)
// tuples (offset None where the reading starts at the front); nothing_found
// the batch's message for each folder named that held nothing to measure.
// A list (bytes, its paths ended by a line feed or, with nullSeparated, a
// NUL) is what "-" among the inputs names, as the batch reads standard input.
pybind11::tuple PlanRun(const pybind11::iterable& inputs, std::size_t samples, const pybind11::object& list,
                       bool nullSeparated);

// The pictures the batch would measure, in its order: (path, error) pairs, a
// container once as a file.
pybind11::list ListPictures(const pybind11::iterable& inputs);

// The batch's JSON lines of the parts of a run a cluster's worker measures:
// parts a list of (path, read_at, range), each file read at read_at and
// recorded as at path (as the user gave it), range None for a picture or a
// tuple as PlanRun gives them; kind, normalise and size as the batch's
// --features, --normalise and --size. Returns (lines, records, failed).
pybind11::tuple MeasureParts(const pybind11::list& parts, const std::string& road, bool allowGrey, unsigned jobs,
                             const std::string& kind, const std::string& normalise, int size);

// How many records a stopped run's JSON lines file holds for these inputs,
// as the batch's --resume counts them (a torn last line cut off, the file
// refused when it is of another run, its features included): (records, failed).
pybind11::tuple Recorded(const pybind11::object& jsonl, const pybind11::iterable& inputs, const std::string& road,
                         bool allowGrey, const pybind11::object& list, bool nullSeparated, const std::string& kind,
                         const std::string& normalise, int size);

// Raises ValueError, as the batch refuses it, for an output file that is an
// input or a picture an input folder would give.
void CheckOutput(const std::string& option, const pybind11::object& path, const pybind11::list& inputs);

}  // namespace charcell::python
