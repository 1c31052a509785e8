#include "python/ArrayPictures.h"

#include "platform/PictureLimits.h"

#include <cstdint>
#include <sstream>

namespace py = pybind11;

namespace charcell::python {
namespace {

// Where an array's pixels are, in plain values that need no interpreter.
struct ArrayView {
  const std::uint8_t* base;
  py::ssize_t height, width;
  py::ssize_t rowStride, columnStride;
  py::ssize_t blue, green, red;  // offsets of the channels within a pixel
};

Bitmap PictureOf(const ArrayView& view) {
  Bitmap picture = NewPicture(static_cast<int>(view.width), static_cast<int>(view.height));
  for (py::ssize_t y = 0; y < view.height; ++y) {
    std::uint8_t* out = picture.ScanLine(static_cast<int>(y));
    for (py::ssize_t x = 0; x < view.width; ++x) {
      const std::uint8_t* pixel = view.base + y * view.rowStride + x * view.columnStride;
      *out++ = pixel[view.blue];
      *out++ = pixel[view.green];
      *out++ = pixel[view.red];
    }
  }
  return picture;
}

// A (height, width) array's levels, measured without widening them.
GreyLevels LevelsOf(const ArrayView& view) {
  GreyLevels grey{static_cast<int>(view.width), static_cast<int>(view.height), {}};
  grey.levels.resize(static_cast<std::size_t>(view.width) * static_cast<std::size_t>(view.height));
  std::uint8_t* out = grey.levels.data();
  for (py::ssize_t y = 0; y < view.height; ++y)
    for (py::ssize_t x = 0; x < view.width; ++x) *out++ = view.base[y * view.rowStride + x * view.columnStride];
  return grey;
}

}  // namespace

HeldPixels PixelsOfArray(const py::array& array, bool bgr) {
  if (array.dtype().kind() != 'u' || array.dtype().itemsize() != 1)
    throw py::type_error("the array must be of dtype uint8, not " + py::str(array.dtype()).cast<std::string>());
  const auto ndim = array.ndim();
  if (ndim != 2 && !(ndim == 3 && (array.shape(2) == 3 || array.shape(2) == 4))) {
    std::ostringstream shape;
    for (py::ssize_t i = 0; i < ndim; ++i) shape << (i ? ", " : "") << array.shape(i);
    throw py::value_error("the array must be (height, width) grey, or (height, width, 3) or (height, width, 4) "
                          "colour, not (" + shape.str() + ")");
  }
  if (array.shape(0) == 0 || array.shape(1) == 0) throw py::value_error("the array is empty");
  if (!WithinPictureLimit(array.shape(1), array.shape(0)))
    throw py::value_error("the array is larger than a picture may be (" + std::to_string(kMaxPicturePixels) +
                          " pixels)");
  const py::ssize_t channel = ndim == 3 ? array.strides(2) : 0;
  // Stored blue first: channel 2 of RGB, channel 0 of BGR, the one channel of grey.
  const bool rgb = ndim == 3 && !bgr;
  const ArrayView view{static_cast<const std::uint8_t*>(array.data()),
                       array.shape(0),
                       array.shape(1),
                       array.strides(0),
                       array.strides(1),
                       (rgb ? 2 : 0) * channel,
                       channel,
                       (ndim == 3 && bgr ? 2 : 0) * channel};
  if (ndim == 2) return [view] { return HeldPicture(LevelsOf(view)); };
  return [view] { return HeldPicture(PictureOf(view)); };
}

}  // namespace charcell::python
