#include "python/Sources.h"

#include "platform/Failure.h"
#include "python/ArrayPictures.h"
#include "python/PythonErrors.h"
#include "python/Released.h"
#include "road/RoadWords.h"

#include <stdexcept>

namespace py = pybind11;

namespace charcell::python {
namespace {

bool IsPath(const py::handle& source) {
  return py::isinstance<py::str>(source) || py::isinstance<py::bytes>(source) ||
         py::isinstance(source, py::module_::import("os").attr("PathLike"));
}

}  // namespace

BatchInput InputOf(const py::handle& source, bool bgr) {
  if (py::isinstance<py::array>(source))
    return BatchInput({}, PixelsOfArray(py::reinterpret_borrow<py::array>(source), bgr));
  if (IsPath(source)) return BatchInput(PathBytes(source));
  throw py::type_error("a source is a path (str, bytes or os.PathLike) or a numpy uint8 array, not " +
                       py::str(py::type::of(source).attr("__name__")).cast<std::string>());
}

std::vector<PictureStep> RoadOf(const std::string& road, bool allowGrey) {
  try {
    std::vector<PictureStep> steps = ParseRoadText(road);
    CheckRoadBinarised(steps, allowGrey, "allow_grey=True");
    return steps;
  } catch (const UsageError& error) {
    throw py::value_error(error.what());
  }
}

BatchSettings SettingsOf(const std::string& road, bool allowGrey, unsigned jobs) {
  BatchSettings settings;
  settings.road = RoadOf(road, allowGrey);
  settings.jobs = jobs;
  return settings;
}

FeatureRequest RequestOf(const std::string& kind, const std::string& normalise, int size) {
  try {
    return FeatureRequestOf(kind, normalise, size);
  } catch (const std::invalid_argument& bad) {
    throw py::value_error(bad.what());
  }
}

GradientRequest SquareOf(const std::string& normalise, int size) {
  try {
    return SquareRequestOf(normalise, size);
  } catch (const std::invalid_argument& bad) {
    throw py::value_error(bad.what());
  }
}

namespace {

std::string ShapeText(const py::array& array) {
  std::string text = "(";
  for (py::ssize_t i = 0; i < array.ndim(); ++i) text += (i ? ", " : "") + std::to_string(array.shape(i));
  return text + (array.ndim() == 1 ? ",)" : ")");
}

void CheckLevels(const py::array& array) {
  if (array.dtype().kind() == 'u' && array.dtype().itemsize() == 1) return;
  const std::string kind = py::str(array.dtype()).cast<std::string>();
  const bool real = array.dtype().kind() == 'f';
  throw py::type_error("the " + ShapeText(array) + " array is of dtype " + kind + ", not uint8: convert it with " +
                       (real ? "(array * 255).round().astype(numpy.uint8) for levels from 0 to 1, or "
                               "array.clip(0, 255).astype(numpy.uint8) for levels from 0 to 255"
                             : "array.clip(0, 255).astype(numpy.uint8)"));
}

}  // namespace

py::list SourcesOf(const py::handle& sources, const char* call) {
  py::list list;
  if (IsPath(sources)) {  // one path is one source
    list.append(sources);
    return list;
  }
  if (!py::isinstance<py::array>(sources)) {
    if (!py::isinstance<py::iterable>(sources))
      throw py::type_error(std::string(call) + " takes a path, an array or an iterable of them, not " +
                           py::str(py::type::of(sources).attr("__name__")).cast<std::string>());
    return py::list(py::reinterpret_borrow<py::object>(sources));
  }
  // An array is one picture when its shape can be one: (H, W), or (H, W, 3)
  // or (H, W, 4) with its channels last; a stack of pictures along its first
  // axis when it cannot: (N, H, W) for other widths, (N, H, W, 1|3|4).
  const auto array = py::reinterpret_borrow<py::array>(sources);
  const char kind = array.dtype().kind();
  if (kind == 'U' || kind == 'S' || kind == 'O') return py::list(array);  // paths, or arrays, in an array
  CheckLevels(array);
  const auto ndim = array.ndim();
  const bool colourLast = ndim >= 3 && (array.shape(ndim - 1) == 3 || array.shape(ndim - 1) == 4);
  if (ndim == 2 || (ndim == 3 && colourLast)) {
    list.append(array);
    return list;
  }
  if (ndim == 4 && array.shape(3) == 1) return py::list(array[py::make_tuple(py::ellipsis(), 0)]);
  if (ndim == 3 || (ndim == 4 && colourLast)) return py::list(array);
  throw py::value_error("a " + ShapeText(array) + " array is neither one picture, (height, width) grey or "
                        "(height, width, 3|4) colour, nor a stack of them, (count, height, width) or "
                        "(count, height, width, 1|3|4)");
}

std::vector<BatchInput> InputsOf(const py::list& sources, bool bgr) {
  std::vector<BatchInput> inputs;
  inputs.reserve(sources.size());
  for (const auto& source : sources) {
    if (inputs.size() % 1024 == 1023) RaisePendingSignal();
    inputs.push_back(InputOf(source, bgr));
  }
  return inputs;
}

std::vector<BatchInput> PathsOf(const py::iterable& paths, const char* call) {
  if (py::isinstance<py::str>(paths) || py::isinstance<py::bytes>(paths))
    throw py::type_error(std::string(call) + " takes a list of inputs, not one path");
  std::vector<BatchInput> names;
  for (const auto& path : paths) names.emplace_back(PathBytes(path));
  return names;
}

}  // namespace charcell::python
