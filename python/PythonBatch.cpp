#include "python/PythonBatch.h"

#include "python/PythonErrors.h"
#include "python/Released.h"

#include <chrono>
#include <optional>

namespace py = pybind11;

namespace charcell::python {
namespace {

// The run's progress for a Python callable, and the signal check, which both
// need the interpreter's lock now and then.
class PythonProgress : public ProgressSink {
 public:
  explicit PythonProgress(py::object callback) : callback_(std::move(callback)) {}

  bool WantsTotal() const override { return !callback_.is_none(); }
  void Planned(std::size_t records) override { total_ = records; }
  void Done(bool) override {
    ++done_;
    signalCheck_();
    const auto now = std::chrono::steady_clock::now();
    if (callback_.is_none() || now - lastCall_ < std::chrono::milliseconds(100)) return;
    lastCall_ = now;
    Call();
  }
  // The last call, with everything done.
  void Finish() {
    if (!callback_.is_none()) Call();
  }

 private:
  void Call() {
    const py::gil_scoped_acquire locked;
    callback_(done_, total_ ? py::object(py::int_(*total_)) : py::object(py::none()));
  }

  py::object callback_;
  std::optional<std::size_t> total_;
  std::size_t done_ = 0;
  std::chrono::steady_clock::time_point lastCall_ = std::chrono::steady_clock::now();
  SignalCheck signalCheck_;
};

}  // namespace

BatchTally RunPythonBatch(BatchJob job, const py::object& progress, const std::function<void(BatchOutcome&)>& take,
                          std::ostream& records) {
  if (!progress.is_none() && !PyCallable_Check(progress.ptr()))
    throw py::type_error("progress is a callable, progress(done, total), or None");
  PythonProgress sink(progress);
  BatchTally tally;
  RunReleased([&] {
    tally = RunBatchJob(std::move(job), records, sink, take);
    sink.Finish();
  });
  if (!tally.emptyFolders.empty()) {
    // The folder as the caller named it, bytes that are not UTF-8 and all.
    PyErr_SetObject(PyExc_ValueError, Text(NothingFoundIn(tally.emptyFolders.front())).ptr());
    throw py::error_already_set();
  }
  return tally;
}

}  // namespace charcell::python
