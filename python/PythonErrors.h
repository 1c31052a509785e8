#pragma once

// Python's headers name a member `slots`, which Qt's headers define as a
// macro: Python's come first.
#include <pybind11/pybind11.h>

#include <exception>
#include <string>

namespace charcell::python {

// Text of the engine (UTF-8, with a file name's bytes as they are) as a
// Python str: bytes that are not UTF-8 become lone surrogates, as
// os.fsdecode gives them, so no message or path ever fails to decode.
pybind11::str Text(const std::string& text);

// A path as Python gives paths back: os.fsdecode of its bytes.
pybind11::object PathText(const std::string& path);

// The bytes of a path (str, bytes or os.PathLike), as os.fsencode gives them;
// ValueError for a path holding a NUL, which the system would cut there.
std::string PathBytes(const pybind11::handle& path);

// Sets the Python exception that answers an engine failure: a file the system
// refused is FileNotFoundError, IsADirectoryError, PermissionError (any
// OSError with errno and filename, as open() raises them); a file that is no
// picture, or that a reader refuses, an OSError with the engine's message; a
// bad road ValueError; anything else RuntimeError.
void SetPythonError(const std::exception& failure);

}  // namespace charcell::python
