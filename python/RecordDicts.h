#pragma once

// Python's headers first (see PythonErrors.h).
#include <pybind11/pybind11.h>

#include "batch/BatchRecord.h"

namespace charcell::python {

// A record as Python's dict, with the keys of its JSON line in their order
// (RecordFields()); path None for a picture that was no file (an array).
pybind11::dict DictOf(const BatchRecord& record, bool fromFile);

// A record dict, as DictOf gives it, back to the batch's record; KeyError
// for a field the record must have and the dict lacks.
BatchRecord RecordOf(const pybind11::dict& record);

}  // namespace charcell::python
