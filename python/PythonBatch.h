#pragma once

// Python's headers first (see PythonErrors.h).
#include <pybind11/pybind11.h>

#include "batch/BatchJob.h"

#include <functional>
#include <ostream>

namespace charcell::python {

// Runs a batch job as the command line does, without the interpreter's lock:
// each outcome goes to `take` on the calling thread (without the lock), the
// records (when the job names "-") to `records`, and `progress`, a callable
// or None, is called as progress(done, total) a few times a second and once
// at the end, total None when the inputs cannot be counted ahead. Ctrl-C
// stops the workers within a fraction of a second and raises; so does an
// exception of `progress`. A folder named that held nothing to measure raises
// ValueError once the run is done.
BatchTally RunPythonBatch(BatchJob job, const pybind11::object& progress,
                          const std::function<void(BatchOutcome&)>& take, std::ostream& records);

}  // namespace charcell::python
