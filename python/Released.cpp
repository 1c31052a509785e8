#include "python/Released.h"

#include "python/PythonErrors.h"

#include <exception>

namespace py = pybind11;

namespace charcell::python {
namespace {

// Thrown through the engine to stop it when Python has a signal's exception
// set; it is raised as it is.
struct Interrupted {};

}  // namespace

void RunReleased(const std::function<void()>& work) {
  std::exception_ptr failure;
  {
    py::gil_scoped_release released;
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (!failure) return;
  try {
    std::rethrow_exception(failure);
  } catch (const Interrupted&) {
  } catch (const py::error_already_set&) {
    throw;
  } catch (const std::exception& error) {
    SetPythonError(error);
  }
  throw py::error_already_set();
}

void SignalCheck::operator()() {
  const auto now = std::chrono::steady_clock::now();
  if (now - last_ < std::chrono::milliseconds(50)) return;
  last_ = now;
  const py::gil_scoped_acquire locked;
  if (PyErr_CheckSignals() != 0) throw Interrupted{};
}

void RaisePendingSignal() {
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

}  // namespace charcell::python
