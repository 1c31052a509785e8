#include "python/RecordDicts.h"

#include <pybind11/numpy.h>

#include "python/PythonErrors.h"

#include <string>

namespace py = pybind11;

namespace charcell::python {
namespace {

template <typename Numbers>
py::array_t<std::int32_t> ArrayOf(const Numbers& numbers) {
  return py::array_t<std::int32_t>(static_cast<py::ssize_t>(numbers.size()), numbers.data());
}

template <typename Numbers>
void FillNumbers(Numbers& numbers, const py::handle& values, const char* key) {
  const auto list = py::list(py::reinterpret_borrow<py::object>(values));
  if (list.size() != numbers.size()) throw py::value_error(std::string(key) + " has the wrong length");
  for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = list[i].cast<int>();
}

}  // namespace

py::dict DictOf(const BatchRecord& record, bool fromFile) {
  py::dict out;
  out["path"] = fromFile ? PathText(record.path) : py::none();
  const RecordSource& source = record.source;
  if (source.index) out["index"] = *source.index;
  if (source.labelled) out["label"] = source.label ? py::object(Text(*source.label)) : py::none();
  if (source.labelCode) out["label_code"] = Text(*source.labelCode);
  if (!record.error.empty()) {
    out["error"] = Text(record.error);
    return out;
  }
  out["width"] = record.width;
  out["height"] = record.height;
  out["threshold"] = record.threshold ? py::object(py::int_(*record.threshold)) : py::none();
  out["columns"] = ArrayOf(record.measurements.columns);
  out["rows"] = ArrayOf(record.measurements.rows);
  out["centre_column"] = record.measurements.centreColumn;
  out["centre_row"] = record.measurements.centreRow;
  out["area"] = record.measurements.area;
  out["chain_code"] = ArrayOf(record.chainCode);
  out["chain_length"] = record.chainCode.size();
  return out;
}

BatchRecord RecordOf(const py::dict& record) {
  BatchRecord out;
  out.path = py::module_::import("os").attr("fsencode")(record["path"]).cast<std::string>();
  RecordSource& source = out.source;
  if (record.contains("index")) source.index = record["index"].cast<std::size_t>();
  if ((source.labelled = record.contains("label")) && !record["label"].is_none())
    source.label = record["label"].cast<std::string>();
  if (record.contains("label_code")) source.labelCode = record["label_code"].cast<std::string>();
  if (record.contains("error")) {
    out.error = py::module_::import("os").attr("fsencode")(record["error"]).cast<std::string>();
    return out;
  }
  out.width = record["width"].cast<int>();
  out.height = record["height"].cast<int>();
  if (!record["threshold"].is_none()) out.threshold = record["threshold"].cast<int>();
  Measurements& m = out.measurements;
  FillNumbers(m.columns, record["columns"], "columns");
  FillNumbers(m.rows, record["rows"], "rows");
  m.centreColumn = record["centre_column"].cast<int>();
  m.centreRow = record["centre_row"].cast<int>();
  m.area = record["area"].cast<int>();
  for (const auto code : py::list(py::object(record["chain_code"]))) out.chainCode.push_back(code.cast<std::int32_t>());
  return out;
}

}  // namespace charcell::python
