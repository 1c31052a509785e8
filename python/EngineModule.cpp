// The engine for Python: the one road of the command line's batch, with its
// road words, its failures as records and its JSON lines.

// Python's headers name a member `slots`, which Qt's headers define as a
// macro: Python's come first.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "cli/BatchInputs.h"
#include "cli/BatchOptions.h"
#include "cli/BatchRecord.h"
#include "cli/Road.h"
#include "platform/Failure.h"
#include "platform/PictureLimits.h"
#include "road/CharacterRoad.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

namespace py = pybind11;

namespace charcell {
namespace {

// The batch's own bound on workers, for the same reason: memory.
constexpr unsigned kMaxJobs = 64;

// Workspaces kept from call to call: making one zeroes megabytes, more than
// the road of a character costs, and the road needs nothing of a fresh one.
// Calls on several Python threads at once each take one of their own.
class WorkspacePool {
 public:
  class Lease {
   public:
    explicit Lease(WorkspacePool& pool) : pool_(pool), ws_(pool.Take()) {}
    ~Lease() { pool_.Give(std::move(ws_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Workspace& operator*() const { return *ws_; }
    Workspace* operator->() const { return ws_.get(); }

   private:
    WorkspacePool& pool_;
    std::unique_ptr<Workspace> ws_;
  };

 private:
  std::unique_ptr<Workspace> Take() {
    {
      const std::lock_guard lock(mutex_);
      if (!kept_.empty()) {
        auto ws = std::move(kept_.back());
        kept_.pop_back();
        return ws;
      }
    }
    return Workspace::Create();
  }
  void Give(std::unique_ptr<Workspace> ws) {
    const std::lock_guard lock(mutex_);
    if (kept_.size() < kMaxJobs) kept_.push_back(std::move(ws));
  }

  std::mutex mutex_;
  std::vector<std::unique_ptr<Workspace>> kept_;
};

// One source to measure: a file, or the pixels of an array.
struct Source {
  std::string path;
  std::optional<Bitmap> picture;
};

std::string PathBytes(const py::handle& path) {
  return py::module_::import("os").attr("fsencode")(path).cast<std::string>();
}

py::object PathText(const std::string& path) {
  return py::module_::import("os").attr("fsdecode")(py::bytes(path));
}

// The pixels of a uint8 array as a 24-bit picture: grey (H, W) gives each
// byte its level, (H, W, 3) is red, green, blue unless bgr says it is stored
// blue first. Strides are followed, so any view of an array will do.
Bitmap PictureOfArray(const py::array& array, bool bgr) {
  if (array.dtype().kind() != 'u' || array.dtype().itemsize() != 1)
    throw py::type_error("the array must be of dtype uint8, not " + py::str(array.dtype()).cast<std::string>());
  const auto ndim = array.ndim();
  if (ndim != 2 && !(ndim == 3 && array.shape(2) == 3)) {
    std::ostringstream shape;
    for (py::ssize_t i = 0; i < ndim; ++i) shape << (i ? ", " : "") << array.shape(i);
    throw py::value_error("the array must be (height, width) grey or (height, width, 3) colour, not (" +
                          shape.str() + ")");
  }
  const py::ssize_t height = array.shape(0);
  const py::ssize_t width = array.shape(1);
  if (height == 0 || width == 0) throw py::value_error("the array is empty");
  if (!WithinPictureLimit(width, height))
    throw py::value_error("the array is larger than a picture may be (" + std::to_string(kMaxPicturePixels) +
                          " pixels)");
  Bitmap picture = NewPicture(static_cast<int>(width), static_cast<int>(height));
  const auto* base = static_cast<const std::uint8_t*>(array.data());
  const py::ssize_t rowStride = array.strides(0);
  const py::ssize_t columnStride = array.strides(1);
  const py::ssize_t channelStride = ndim == 3 ? array.strides(2) : 0;
  // Stored blue first: channel 2 of RGB, channel 0 of BGR, the one channel of grey.
  const py::ssize_t blue = ndim == 3 && !bgr ? 2 : 0;
  const py::ssize_t red = ndim == 3 && !bgr ? 0 : (ndim == 3 ? 2 : 0);
  const py::ssize_t green = ndim == 3 ? 1 : 0;
  for (py::ssize_t y = 0; y < height; ++y) {
    std::uint8_t* out = picture.ScanLine(static_cast<int>(y));
    for (py::ssize_t x = 0; x < width; ++x) {
      const std::uint8_t* pixel = base + y * rowStride + x * columnStride;
      *out++ = pixel[blue * channelStride];
      *out++ = pixel[green * channelStride];
      *out++ = pixel[red * channelStride];
    }
  }
  return picture;
}

Source SourceOf(const py::handle& source, bool bgr) {
  if (py::isinstance<py::array>(source)) return {{}, PictureOfArray(py::reinterpret_borrow<py::array>(source), bgr)};
  const auto os = py::module_::import("os");
  if (py::isinstance<py::str>(source) || py::isinstance<py::bytes>(source) ||
      py::isinstance(source, os.attr("PathLike")))
    return {PathBytes(source), std::nullopt};
  throw py::type_error("a source is a path (str, bytes or os.PathLike) or a numpy uint8 array, not " +
                       py::str(py::type::of(source).attr("__name__")).cast<std::string>());
}

std::vector<PictureStep> RoadOf(const std::string& road, bool allowGrey) {
  try {
    std::vector<PictureStep> steps = ParseBatchRoad(road);
    CheckRoadBinarised(steps, allowGrey);
    return steps;
  } catch (const UsageError& error) {
    throw py::value_error(error.what());
  }
}

CharacterRecord Measure(Workspace& ws, const Source& source, const std::vector<PictureStep>& road) {
  return source.picture ? MeasureCharacter(ws, *source.picture, source.path, road)
                        : MeasureCharacter(ws, source.path, road);
}

// Runs the road without the interpreter's lock. A failure is raised as Python
// would: a file the platform cannot read or decode is an OSError, anything
// else a RuntimeError, with the message the batch would record.
template <typename Road>
void RunReleased(Road&& road) {
  std::string failure;
  bool unreadable = false;
  {
    py::gil_scoped_release released;
    try {
      road();
    } catch (const std::exception& error) {
      failure = ErrorBoxText(error.what());
      unreadable = dynamic_cast<const Failure*>(&error) != nullptr;
    }
  }
  if (failure.empty()) return;
  PyErr_SetString(unreadable ? PyExc_OSError : PyExc_RuntimeError, failure.c_str());
  throw py::error_already_set();
}

template <typename Numbers>
py::array_t<std::int32_t> ArrayOf(const Numbers& numbers) {
  return py::array_t<std::int32_t>(static_cast<py::ssize_t>(numbers.size()), numbers.data());
}

py::dict DictOf(const BatchRecord& record, bool fromFile) {
  py::dict out;
  out["path"] = fromFile ? PathText(record.path) : py::none();
  if (!record.error.empty()) {
    out["error"] = record.error;
    return out;
  }
  out["width"] = record.width;
  out["height"] = record.height;
  out["threshold"] = record.threshold ? py::object(py::int_(*record.threshold)) : py::none();
  out["columns"] = ArrayOf(record.measurements.columns);
  out["rows"] = ArrayOf(record.measurements.rows);
  out["centre_column"] = record.measurements.centreColumn;
  out["centre_row"] = record.measurements.centreRow;
  out["area"] = record.measurements.area;
  out["chain_code"] = ArrayOf(record.chainCode);
  out["chain_length"] = record.chainCode.size();
  return out;
}

py::dict MeasureOne(WorkspacePool& pool, const py::object& source, const std::string& road, bool bgr,
                    bool allowGrey) {
  const std::vector<PictureStep> steps = RoadOf(road, allowGrey);
  const Source one = SourceOf(source, bgr);
  BatchRecord record;
  RunReleased([&] {
    const WorkspacePool::Lease ws(pool);
    record = BatchRecord{Measure(*ws, one, steps), {}};
  });
  return DictOf(record, !one.picture);
}

py::array_t<std::uint8_t> CellOf(WorkspacePool& pool, const py::object& source, const std::string& road, bool bgr,
                                 bool allowGrey) {
  const std::vector<PictureStep> steps = RoadOf(road, allowGrey);
  const Source one = SourceOf(source, bgr);
  const WorkspacePool::Lease ws(pool);
  RunReleased([&] { Measure(*ws, one, steps); });
  py::array_t<std::uint8_t> cell({CellHeight, CellWidth});
  auto out = cell.mutable_unchecked<2>();
  // The features count the work plane's cell; every picture command leaves
  // levels 0 to 255 there (the filters clip their sums).
  for (int y = 0; y < CellHeight; ++y)
    for (int x = 0; x < CellWidth; ++x) out(y, x) = static_cast<std::uint8_t>(ws->WorkPlane[y][x]);
  return cell;
}

py::list MeasureMany(WorkspacePool& pool, const py::iterable& sources, const std::string& road, unsigned jobs,
                     bool bgr, bool allowGrey) {
  if (py::isinstance<py::str>(sources) || py::isinstance<py::bytes>(sources))
    throw py::type_error("measure_many takes a list of sources, not one path");
  const std::vector<PictureStep> steps = RoadOf(road, allowGrey);
  std::vector<Source> all;
  for (const auto& source : sources) all.push_back(SourceOf(source, bgr));
  std::vector<BatchRecord> records(all.size());
  {
    py::gil_scoped_release released;
    if (jobs == 0) jobs = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxJobs);
    jobs = std::min<std::size_t>({jobs, kMaxJobs, std::max<std::size_t>(all.size(), 1)});
    std::atomic<std::size_t> next{0};
    auto work = [&] {
      const WorkspacePool::Lease ws(pool);
      for (std::size_t i; (i = next++) < all.size();) {
        try {
          records[i] = BatchRecord{Measure(*ws, all[i], steps), {}};
        } catch (const std::exception& failure) {
          records[i].path = all[i].path;
          records[i].error = ErrorBoxText(failure.what());
        }
      }
    };
    std::vector<std::jthread> workers;
    for (unsigned j = 1; j < jobs; ++j) workers.emplace_back(work);
    work();
  }
  py::list out;
  for (std::size_t i = 0; i < records.size(); ++i) out.append(DictOf(records[i], !all[i].picture));
  return out;
}

template <typename Numbers>
void FillNumbers(Numbers& numbers, const py::handle& values, const char* key) {
  const auto list = py::list(py::reinterpret_borrow<py::object>(values));
  if (list.size() != numbers.size()) throw py::value_error(std::string(key) + " has the wrong length");
  for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = list[i].cast<int>();
}

// A record dict, as measure gives it, back to the batch's record.
BatchRecord RecordOf(const py::dict& record) {
  BatchRecord out;
  out.path = PathBytes(record["path"]);
  if (record.contains("error")) {
    out.error = record["error"].cast<std::string>();
    return out;
  }
  out.width = record["width"].cast<int>();
  out.height = record["height"].cast<int>();
  if (!record["threshold"].is_none()) out.threshold = record["threshold"].cast<int>();
  Measurements& m = out.measurements;
  FillNumbers(m.columns, record["columns"], "columns");
  FillNumbers(m.rows, record["rows"], "rows");
  m.centreColumn = record["centre_column"].cast<int>();
  m.centreRow = record["centre_row"].cast<int>();
  m.area = record["area"].cast<int>();
  for (const auto code : py::list(py::object(record["chain_code"]))) out.chainCode.push_back(code.cast<std::int32_t>());
  return out;
}

// The pictures the batch would measure for these inputs, in its order, each
// once: (path, error) pairs, the error empty unless the input could not even
// be listed.
py::list BatchPictures(const std::vector<py::object>& inputs) {
  std::vector<std::string> names;
  for (const auto& input : inputs) names.push_back(PathBytes(input));
  std::istringstream noList;
  BatchInputs pictures(names, noList, false, std::nullopt);
  py::list out;
  while (const auto picture = pictures.Next())
    if (!picture->repeat) out.append(py::make_tuple(PathText(picture->path), picture->error));
  return out;
}

}  // namespace
}  // namespace charcell

PYBIND11_MODULE(_engine, m) {
  using namespace charcell;
  using namespace pybind11::literals;
  m.doc() = "The compiled engine of charcell; use it through the charcell package.";
  // The module owns its workspaces; the functions below borrow them.
  py::class_<WorkspacePool>(m, "_WorkspacePool");
  auto* pool = new WorkspacePool;
  m.attr("_workspaces") = py::cast(pool, py::return_value_policy::take_ownership);
  m.def("measure",
        [pool](const py::object& source, const std::string& road, bool bgr, bool allowGrey) {
          return MeasureOne(*pool, source, road, bgr, allowGrey);
        },
        "source"_a, "road"_a = "normalise threshold otsu", py::kw_only(), "bgr"_a = false,
        "allow_grey"_a = false,
        R"(Measure one character and return its record.

source: a picture file's path (str, bytes or os.PathLike), or a numpy uint8
  array: (H, W) grey, (H, W, 3) RGB as PIL and scikit-image give it, or BGR
  with bgr=True as OpenCV gives it. An array is measured exactly as a 24-bit
  bitmap file holding the same pixels would be; any strides will do.
road: the picture commands between opening and measuring, as the batch's
  --road takes them ("normalise threshold otsu", "normalise threshold 128 thin").
allow_grey: measure a road that leaves grey levels (as --allow-grey).

Returns a dict with the keys of a batch JSON record: path (None for an
array), width, height, threshold (None when nothing was binarised), columns
(46 counts), rows (90 counts), centre_column, centre_row, area, chain_code
(numpy int32 arrays) and chain_length.

Raises ValueError for a bad road or an array of the wrong shape, TypeError for
an array that is not uint8 or a source of another type, OSError (with the
engine's message) for a file that cannot be read or decoded.)");
  m.def("cell",
        [pool](const py::object& source, const std::string& road, bool bgr, bool allowGrey) {
          return CellOf(*pool, source, road, bgr, allowGrey);
        },
        "source"_a, "road"_a = "normalise threshold otsu", py::kw_only(), "bgr"_a = false,
        "allow_grey"_a = false,
        R"(Run the road on one character and return the 90 x 46 uint8 cell it leaves.

The cell is what the features count: 0 is black, 255 white after a
binarisation. Takes the same arguments and raises the same exceptions as
measure.)");
  m.def("measure_many",
        [pool](const py::iterable& sources, const std::string& road, unsigned jobs, bool bgr, bool allowGrey) {
          return MeasureMany(*pool, sources, road, jobs, bgr, allowGrey);
        },
        "sources"_a, "road"_a = "normalise threshold otsu", "jobs"_a = 0u,
        py::kw_only(), "bgr"_a = false, "allow_grey"_a = false,
        R"(Measure many characters on C++ threads and return their records in input order.

sources: an iterable of paths or arrays, as measure takes them.
jobs: the number of threads, 0 for one per processor.

The interpreter's lock is released while the threads work. A source that
fails gives {"path": ..., "error": "..."} with the engine's message, as in
the batch, and the others go on. A bad road, or an array of the wrong type or
shape, raises before anything is measured, as measure does.)");
  m.def("_json_line", [](const py::dict& record) { return py::bytes(JsonLine(RecordOf(record))); }, "record"_a,
        "The batch's JSON line of a record dict (with its line feed), as bytes.");
  m.def("_batch_pictures", &BatchPictures, "inputs"_a,
        "The (path, error) pairs of the pictures that charcell-cli batch would measure for these inputs, in its "
        "order.");
}
