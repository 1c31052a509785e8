#include "python/ClusterParts.h"

#include "batch/BatchPlan.h"
#include "batch/OutputCheck.h"
#include "batch/ResumedRecords.h"
#include "platform/Failure.h"
#include "python/PythonBatch.h"
#include "python/PythonErrors.h"
#include "python/Released.h"
#include "python/Sources.h"

#include <limits>
#include <optional>
#include <sstream>
#include <vector>

namespace py = pybind11;

namespace charcell::python {
namespace {

py::object ErrorOf(const InputPicture& picture) {
  return picture.error.empty() ? py::object(py::none()) : py::object(Text(picture.error));
}

py::object RangeTuple(const SampleRange& range) {
  return py::make_tuple(range.start, range.stop, range.from,
                        range.offset ? py::object(py::int_(*range.offset)) : py::object(py::none()));
}

SampleRange RangeOf(const py::handle& tuple) {
  const auto range = py::reinterpret_borrow<py::tuple>(tuple);
  if (range.size() != 4) throw py::value_error("a range is (start, stop, from, offset)");
  return {range[0].cast<std::size_t>(), range[1].cast<std::size_t>(), range[2].cast<std::size_t>(),
          range[3].is_none() ? std::nullopt : std::optional(range[3].cast<std::uint64_t>())};
}

// The list "-" names, when there is one.
std::optional<std::istringstream> ListOf(const py::object& list) {
  if (list.is_none()) return std::nullopt;
  return std::istringstream(list.cast<std::string>());
}

// The items of the plan, and the folders named that held none.
struct Plan {
  std::vector<InputPicture> items;
  std::vector<std::string> emptyFolders;
};

Plan Planned(const py::iterable& inputs, const char* call, std::size_t samples, const py::object& list = py::none(),
             bool nullSeparated = false) {
  std::vector<BatchInput> names = PathsOf(inputs, call);
  std::optional<std::istringstream> listed = ListOf(list);
  InputOptions walk;
  walk.list = listed ? &*listed : nullptr;
  walk.nullSeparated = nullSeparated;
  Plan plan;
  RunReleased([&] {
    plan.emptyFolders = PlanInputs(std::move(names), walk, samples,
                                   [&](InputPicture& picture) { plan.items.push_back(std::move(picture)); });
  });
  return plan;
}

}  // namespace

py::tuple PlanRun(const py::iterable& inputs, std::size_t samples, const py::object& list, bool nullSeparated) {
  if (samples == 0) throw py::value_error("a range holds at least one sample");
  const Plan plan = Planned(inputs, "_plan", samples, list, nullSeparated);
  py::list out;
  for (const InputPicture& picture : plan.items) {
    if (out.size() % 1024 == 1023) RaisePendingSignal();
    py::object ranges = py::none();
    if (picture.ranges) {
      py::list list;
      for (const SampleRange& range : *picture.ranges) list.append(RangeTuple(range));
      ranges = list;
    }
    out.append(py::make_tuple(PathText(picture.path), ErrorOf(picture), ranges));
  }
  py::list nothingFound;
  for (const std::string& folder : plan.emptyFolders) nothingFound.append(Text(NothingFoundIn(folder)));
  return py::make_tuple(out, nothingFound);
}

py::list ListPictures(const py::iterable& inputs) {
  py::list out;
  for (const InputPicture& picture : Planned(inputs, "list_pictures", std::numeric_limits<std::size_t>::max()).items) {
    if (out.size() % 1024 == 1023) RaisePendingSignal();
    out.append(py::make_tuple(PathText(picture.path), ErrorOf(picture)));
  }
  return out;
}

py::tuple MeasureParts(const py::list& parts, const std::string& road, bool allowGrey, unsigned jobs,
                       const std::string& kind, const std::string& normalise, int size) {
  BatchJob job{{}, {}, SettingsOf(road, allowGrey, jobs), "-", {}};
  job.settings.gradient = RequestOf(kind, normalise, size).gradient;
  job.walk.repeats = Repeats::MeasureEach;  // the client planned each file once
  for (const auto& item : parts) {
    const auto part = py::reinterpret_borrow<py::tuple>(item);
    if (part.size() != 3) throw py::value_error("a part is (path, read_at, range)");
    BatchInput input(PathBytes(part[0]));
    input.readAt = PathBytes(part[1]);
    if (!part[2].is_none()) input.range = RangeOf(part[2]);
    job.inputs.push_back(std::move(input));
  }
  std::ostringstream lines;
  const BatchTally tally = RunPythonBatch(std::move(job), py::none(), {}, lines);
  return py::make_tuple(py::bytes(lines.str()), tally.records, tally.failed);
}

py::tuple Recorded(const py::object& jsonl, const py::iterable& inputs, const std::string& road, bool allowGrey,
                   const py::object& list, bool nullSeparated, const std::string& kind, const std::string& normalise,
                   int size) {
  const std::vector<PictureStep> steps = RoadOf(road, allowGrey);
  const std::optional<GradientRequest> gradient = RequestOf(kind, normalise, size).gradient;
  const std::string file = PathBytes(jsonl);
  std::vector<BatchInput> names = PathsOf(inputs, "_recorded");
  std::optional<std::istringstream> listed = ListOf(list);
  InputOptions walk;
  walk.list = listed ? &*listed : nullptr;
  walk.nullSeparated = nullSeparated;
  std::size_t records = 0, failed = 0;
  RunReleased([&] {
    BatchInputs pictures(std::move(names), walk);
    failed = SkipRecorded(file, pictures, steps, gradient, [&](bool) { ++records; });
  });
  return py::make_tuple(records, failed);
}

void CheckOutput(const std::string& option, const py::object& path, const py::list& inputs) {
  std::vector<std::string> names;
  for (const py::handle input : inputs) names.push_back(PathBytes(input));
  try {
    CheckOutputs({{option, PathBytes(path)}}, names);
  } catch (const UsageError& error) {
    PyErr_SetObject(PyExc_ValueError, Text(error.what()).ptr());
    throw py::error_already_set();
  }
}

}  // namespace charcell::python
