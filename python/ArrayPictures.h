#pragma once

// Python's headers first (see PythonErrors.h).
#include <pybind11/numpy.h>

#include "batch/BatchInputs.h"

namespace charcell::python {

// The pixels of a uint8 array as a 24-bit picture, made when called: grey
// (H, W) gives each byte its level; (H, W, 3) and (H, W, 4) are red, green,
// blue (and alpha, which is left out, as a picture file's is) unless bgr says
// they are stored blue first. Strides are followed, so any view of an array
// will do. The array is checked here, with the interpreter's lock (TypeError
// for another dtype, ValueError for another shape, an empty array or one
// beyond the pictures' limit); the pixels are read when the picture is made,
// without the lock, so the array must outlive that.
HeldPixels PixelsOfArray(const pybind11::array& array, bool bgr);

}  // namespace charcell::python
