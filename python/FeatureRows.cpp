#include "python/FeatureRows.h"

#include <pybind11/numpy.h>

#include "features/FeatureVector.h"
#include "python/PythonBatch.h"
#include "python/PythonErrors.h"
#include "python/Sources.h"

#include <memory>
#include <optional>
#include <sstream>
#include <vector>

namespace py = pybind11;

namespace charcell::python {

py::tuple FeatureRows(const py::object& sources, const std::string& road, unsigned jobs, bool bgr, bool allowGrey,
                      bool chainCodes, const py::object& progress) {
  const py::list kept = SourcesOf(sources, "features");
  const BatchSettings settings = SettingsOf(road, allowGrey, jobs);
  const FeatureSet& features = DefaultFeatureSet();
  auto rows = std::make_unique<std::vector<std::int32_t>>();
  struct Row {
    std::optional<std::string> path, label;
    std::optional<std::size_t> index;
    bool labelled;
    std::string error;
    std::string chainCode;
  };
  std::vector<Row> measured, failed;
  std::size_t arrays = 0;
  BatchJob job{InputsOf(kept, bgr), {}, settings, {}, {}};
  job.walk.repeats = Repeats::MeasureEach;
  std::ostringstream noRecords;
  RunPythonBatch(std::move(job), progress, [&](BatchOutcome& outcome) {
    BatchRecord& record = outcome.record;
    // An array has no path: its index is its place among the arrays.
    Row row{outcome.fromFile ? std::optional(std::move(record.path)) : std::nullopt, std::move(record.source.label),
            outcome.fromFile ? record.source.index : std::optional(arrays++), record.source.labelled,
            std::move(record.error), {}};
    if (!row.error.empty()) {
      failed.push_back(std::move(row));
      return;
    }
    AppendFeatureRow(features, {record.measurements, record.chainCode}, *rows);
    for (std::size_t i = 0; chainCodes && i < record.chainCode.size(); ++i)
      row.chainCode += (i ? "," : "") + std::to_string(record.chainCode[i]);
    measured.push_back(std::move(row));
  }, noRecords);
  const auto count = static_cast<py::ssize_t>(measured.size());
  std::vector<std::int32_t>* data = rows.get();
  const py::capsule owner(rows.release(), [](void* held) { delete static_cast<std::vector<std::int32_t>*>(held); });
  const py::array_t<std::int32_t> X({count, static_cast<py::ssize_t>(features.length)}, data->data(), owner);
  const auto source = [](const Row& row) {
    return py::make_tuple(row.path ? PathText(*row.path) : py::none(),
                          row.index ? py::object(py::int_(*row.index)) : py::object(py::none()));
  };
  py::list labels, info, failures, codes;
  for (const Row& row : measured) {
    labels.append(row.labelled && row.label ? py::object(Text(*row.label)) : py::object(py::none()));
    info.append(source(row));
    if (chainCodes) codes.append(Text(row.chainCode));
  }
  for (const Row& row : failed)
    failures.append(py::make_tuple(row.path ? PathText(*row.path) : py::none(),
                                   row.index ? py::object(py::int_(*row.index)) : py::object(py::none()),
                                   Text(row.error)));
  if (chainCodes) return py::make_tuple(X, labels, info, failures, codes);
  return py::make_tuple(X, labels, info, failures);
}

}  // namespace charcell::python
