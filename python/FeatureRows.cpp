#include "python/FeatureRows.h"

#include <pybind11/numpy.h>

#include "batch/FeatureRequest.h"
#include "features/FeatureVector.h"
#include "python/PythonBatch.h"
#include "python/PythonErrors.h"
#include "python/Released.h"
#include "python/Sources.h"

#include <sys/mman.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <sstream>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace charcell::python {

namespace {

// Room for the rows, of millions of records: not filled with zeros before the
// rows are, and on Linux in huge pages, so that the many pages of a growing
// matrix are not each faulted in one by one.
template <typename Value>
struct RowsAllocator {
  using value_type = Value;
  RowsAllocator() = default;
  template <typename Other>
  RowsAllocator(const RowsAllocator<Other>&) {}

  // Huge pages for rows of 4 MB and more; the smaller ones as any vector's.
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  static bool Huge(std::size_t count) { return count * sizeof(Value) >= 2 * kHugePage; }
  static std::size_t HugeBytes(std::size_t count) {
    return (count * sizeof(Value) + kHugePage - 1) / kHugePage * kHugePage;
  }

  Value* allocate(std::size_t count) {
    if (!Huge(count)) return static_cast<Value*>(::operator new(count * sizeof(Value)));
    void* room = std::aligned_alloc(kHugePage, HugeBytes(count));
    if (!room) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(room, HugeBytes(count), MADV_HUGEPAGE);  // a hint: without it the rows are the same
#endif
    return static_cast<Value*>(room);
  }
  void deallocate(Value* room, std::size_t count) {
    if (Huge(count)) std::free(room);
    else ::operator delete(room);
  }
  // Growing leaves the new values as they are: each is written by its row.
  template <typename Other>
  void construct(Other* at) {
    ::new (static_cast<void*>(at)) Other;
  }
  template <typename Other, typename... Arguments>
  void construct(Other* at, Arguments&&... arguments) {
    ::new (static_cast<void*>(at)) Other(std::forward<Arguments>(arguments)...);
  }
  friend bool operator==(const RowsAllocator&, const RowsAllocator&) { return true; }
};

// The rows as the records come, then X owning them.
template <typename Value>
struct Matrix {
  using Rows = std::vector<Value, RowsAllocator<Value>>;
  std::unique_ptr<Rows> rows = std::make_unique<Rows>();
  void Append(const FeatureKind& kind, const FeatureInput& input) {
    const std::size_t end = rows->size();
    rows->resize(end + kind.Length());
    FillFeatureRow(kind, input, std::span(*rows).subspan(end));
  }
  py::array Array(py::ssize_t count, std::size_t length) {
    Rows* data = rows.get();
    const py::capsule owner(rows.release(), [](void* held) { delete static_cast<Rows*>(held); });
    return py::array_t<Value>({count, static_cast<py::ssize_t>(length)}, data->data(), owner);
  }
};

// A row's label as y holds it: a class's number as an int, as learners and
// metrics take classes, text as str, None where the source has none.
py::object LabelOf(const std::optional<std::string>& label, std::optional<std::size_t> classNumber) {
  if (!label) return py::none();
  if (classNumber) return py::int_(*classNumber);
  return Text(*label);
}

}  // namespace

py::tuple FeatureRows(const py::object& sources, const std::string& road, unsigned jobs, bool bgr, bool allowGrey,
                      bool chainCodes, const py::object& progress, const std::string& kindName,
                      const std::string& normalise, int size) {
  const FeatureRequest request = RequestOf(kindName, normalise, size);
  const FeatureKind& kind = *request.kind;
  const py::list kept = SourcesOf(sources, "features");
  BatchSettings settings = SettingsOf(road, allowGrey, jobs);
  settings.gradient = request.gradient;
  Matrix<std::int32_t> counts;
  Matrix<float> reals;
  struct Row {
    std::optional<std::string> path, label;
    std::optional<std::size_t> index;
    bool labelled;
    std::optional<std::size_t> classNumber;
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
            record.source.classNumber, std::move(record.error), {}};
    if (!row.error.empty()) {
      failed.push_back(std::move(row));
      return;
    }
    const FeatureInput input{record.measurements, record.chainCode, record.gradient};
    if (kind.Counts()) counts.Append(kind, input);
    else reals.Append(kind, input);
    for (std::size_t i = 0; chainCodes && i < record.chainCode.size(); ++i)
      row.chainCode += (i ? "," : "") + std::to_string(record.chainCode[i]);
    measured.push_back(std::move(row));
  }, noRecords);
  const auto count = static_cast<py::ssize_t>(measured.size());
  const py::array X = kind.Counts() ? counts.Array(count, kind.Length()) : reals.Array(count, kind.Length());
  const auto source = [](const Row& row) {
    return py::make_tuple(row.path ? PathText(*row.path) : py::none(),
                          row.index ? py::object(py::int_(*row.index)) : py::object(py::none()));
  };
  py::list labels, info, failures, codes;
  for (const Row& row : measured) {
    if (labels.size() % 1024 == 1023) RaisePendingSignal();
    labels.append(LabelOf(row.labelled ? row.label : std::nullopt, row.classNumber));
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
