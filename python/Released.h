#pragma once

// Python's headers first (see PythonErrors.h).
#include <pybind11/pybind11.h>

#include <chrono>
#include <functional>

namespace charcell::python {

// Runs `work` without the interpreter's lock, so that other Python threads
// go on; a failure is raised as the Python exception that answers it, and a
// signal's exception (Ctrl-C) that SignalCheck found is raised as it is.
void RunReleased(const std::function<void()>& work);

// Asks Python, with its lock, whether a signal's handler raised, at most a
// few times a second, since taking the lock costs the workers time; throws
// to stop the work when one did. For work run by RunReleased only.
class SignalCheck {
 public:
  void operator()();

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// With the lock held: runs Python's signal handlers now and raises what one
// raised. A loop that holds the lock over many thousands of sources calls it
// every so often, since Python itself runs no handler until the loop ends.
void RaisePendingSignal();

}  // namespace charcell::python
