#include "python/PythonErrors.h"

#include "platform/Failure.h"

#include <cstring>

namespace py = pybind11;

namespace charcell::python {

py::str Text(const std::string& text) {
  PyObject* decoded = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "surrogateescape");
  if (!decoded) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(decoded);
}

py::object PathText(const std::string& path) {
  return py::module_::import("os").attr("fsdecode")(py::bytes(path));
}

std::string PathBytes(const py::handle& path) {
  std::string bytes = py::module_::import("os").attr("fsencode")(path).cast<std::string>();
  if (bytes.find('\0') != std::string::npos) throw py::value_error("embedded null byte in the path");
  return bytes;
}

void SetPythonError(const std::exception& error) {
  const auto* failure = dynamic_cast<const Failure*>(&error);
  const std::string message = ErrorBoxText(error.what());
  if (!failure) {
    PyErr_SetObject(PyExc_RuntimeError, Text(message).ptr());
    return;
  }
  switch (failure->Kind()) {
    case FailureKind::Usage:
      PyErr_SetObject(PyExc_ValueError, Text(message).ptr());
      return;
    case FailureKind::CannotRead:
    case FailureKind::WriteFailed:
      if (failure->SystemError() != 0 && !failure->Path().empty()) {
        // OSError picks the subclass of the error number itself.
        const py::object raised = py::reinterpret_borrow<py::object>(PyExc_OSError)(
            failure->SystemError(), std::strerror(failure->SystemError()), PathText(failure->Path()));
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(raised.ptr())), raised.ptr());
        return;
      }
      break;
    case FailureKind::Other:
    case FailureKind::NotAPicture:
    case FailureKind::Refused:
      break;
  }
  PyErr_SetObject(PyExc_OSError, Text(message).ptr());
}

}  // namespace charcell::python
