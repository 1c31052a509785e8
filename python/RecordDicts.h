#pragma once

// Python's headers first (see PythonErrors.h).
#include <pybind11/pybind11.h>

#include "batch/BatchRecord.h"

namespace charcell::python {

// A record as Python's dict, with the keys of its JSON line; path None for
// a picture that was no file (an array).
pybind11::dict DictOf(const BatchRecord& record, bool fromFile);

// A record dict, as DictOf gives it, back to the batch's record.
BatchRecord RecordOf(const pybind11::dict& record);

}  // namespace charcell::python
