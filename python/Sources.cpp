#include "python/Sources.h"

#include "platform/Failure.h"
#include "python/ArrayPictures.h"
#include "python/PythonErrors.h"
#include "road/RoadWords.h"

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

py::list SourcesOf(const py::iterable& sources, const char* call) {
  if (py::isinstance<py::str>(sources) || py::isinstance<py::bytes>(sources))
    throw py::type_error(std::string(call) + " takes a list of sources, not one path");
  return py::list(sources);
}

std::vector<BatchInput> InputsOf(const py::list& sources, bool bgr) {
  std::vector<BatchInput> inputs;
  for (const auto& source : sources) inputs.push_back(InputOf(source, bgr));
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
