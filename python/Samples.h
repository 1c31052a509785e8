#pragma once

// Python's headers first (see PythonErrors.h).
#include <pybind11/pybind11.h>

#include "batch/containers/Containers.h"

#include <memory>
#include <mutex>
#include <string>

namespace charcell::python {

// The samples of one container, read one at a time as Python asks.
class SampleIterator {
 public:
  // With failuresAsItems a sample that cannot be read is the item (index,
  // None, None, None, reason) instead of an OSError.
  SampleIterator(const pybind11::object& path, bool failuresAsItems);

  // (index, label, label_code, picture): the picture as the road receives
  // it, (H, W) uint8 grey levels, ink dark. A sample that cannot be read
  // raises OSError naming its index. One thread at a time: a call while
  // another thread's is reading raises ValueError, as a generator does,
  // since two readings at once would tear each other's samples.
  pybind11::tuple Next();

 private:
  std::string path_;
  bool failuresAsItems_;
  std::unique_ptr<ContainerReader> reader_;
  std::mutex reading_;
};

}  // namespace charcell::python
