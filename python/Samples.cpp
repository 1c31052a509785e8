#include "python/Samples.h"

#include <pybind11/numpy.h>

#include "batch/containers/OpenContainer.h"
#include "platform/GreyLevels.h"
#include "python/PythonErrors.h"
#include "python/Released.h"

#include <algorithm>
#include <optional>

namespace py = pybind11;

namespace charcell::python {
namespace {

// A picture as measure takes it back: (H, W) levels for grey levels (the
// samples of GNT, IDX and ETL files) or a picture whose every pixel is grey,
// else (H, W, 3) red, green, blue.
py::array ArrayOfPicture(const HeldPicture& held) {
  std::optional<GreyLevels> grey;
  if (const auto* levels = std::get_if<GreyLevels>(&held)) {
    grey = *levels;
  } else {
    grey = GreyLevelsOf(std::get<Bitmap>(held));
  }
  if (grey) {
    py::array_t<std::uint8_t> levels({grey->height, grey->width});
    std::copy(grey->levels.begin(), grey->levels.end(), levels.mutable_data());
    return levels;
  }
  const Bitmap& picture = std::get<Bitmap>(held);
  const int height = picture.Height(), width = picture.Width();
  py::array_t<std::uint8_t> colour({height, width, 3});
  auto out = colour.mutable_unchecked<3>();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) out(y, x, c) = picture.ScanLine(y)[3 * x + 2 - c];  // stored blue first
  return colour;
}

}  // namespace

SampleIterator::SampleIterator(const py::object& path) : path_(PathBytes(path)) {
  RunReleased([&] { reader_ = OpenContainer(path_); });
}

py::tuple SampleIterator::Next() {
  const std::unique_lock reading(reading_, std::try_to_lock);
  if (!reading.owns_lock()) throw py::value_error("the samples are being read on another thread");
  std::optional<ContainerItem> item;
  RunReleased([&] { item = reader_->Next(); });
  if (!item) throw py::stop_iteration();
  if (const auto* failed = std::get_if<FailedSample>(&*item))
    return py::make_tuple(failed->index, py::none(), py::none(), py::none(), Text(failed->reason), py::none());
  const auto& sample = std::get<ContainerSample>(*item);
  const py::object label = sample.label ? py::object(Text(*sample.label)) : py::none();
  const py::object classNumber = sample.classNumber ? py::object(py::int_(*sample.classNumber)) : py::none();
  return py::make_tuple(sample.index, label, Text(sample.labelCode), ArrayOfPicture(sample.picture), py::none(),
                        classNumber);
}

}  // namespace charcell::python
