// The engine for Python: the batch's road, inputs and records, with Python's
// values in and out.

// Python's headers name a member `slots`, which Qt's headers define as a
// macro: Python's come first.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "batch/BatchInputs.h"
#include "batch/BatchRecord.h"
#include "batch/BatchRun.h"
#include "batch/containers/OpenContainer.h"
#include "batch/OutputCheck.h"
#include "batch/ResumedRecords.h"
#include "batch/Workers.h"
#include "platform/Failure.h"
#include "platform/GreyLevels.h"
#include "python/ArrayPictures.h"
#include "python/PythonErrors.h"
#include "road/CharacterRoad.h"
#include "road/RoadCell.h"
#include "road/RoadWords.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

namespace py = pybind11;

namespace charcell::python {
namespace {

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

bool IsPath(const py::handle& source) {
  return py::isinstance<py::str>(source) || py::isinstance<py::bytes>(source) ||
         py::isinstance(source, py::module_::import("os").attr("PathLike"));
}

// One source as the batch takes it: a path (a file, or for measure_many a
// folder too), or the pixels of an array.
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

CharacterRecord Measure(Workspace& ws, const BatchInput& source, const std::vector<PictureStep>& road) {
  return source.pixels ? MeasureCharacter(ws, source.pixels(), source.path, road)
                       : MeasureCharacter(ws, source.path, road);
}

// Runs the road without the interpreter's lock; a failure is raised as the
// Python exception that answers it.
template <typename Road>
void RunReleased(Road&& road) {
  std::exception_ptr failure;
  {
    py::gil_scoped_release released;
    try {
      road();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (!failure) return;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    SetPythonError(error);
  }
  throw py::error_already_set();
}

template <typename Numbers>
py::array_t<std::int32_t> ArrayOf(const Numbers& numbers) {
  return py::array_t<std::int32_t>(static_cast<py::ssize_t>(numbers.size()), numbers.data());
}

py::dict DictOf(const BatchRecord& record, bool fromFile) {
  py::dict out;
  out["path"] = fromFile ? PathText(record.path) : py::none();
  const RecordSource& source = record.source;
  if (source.index) out["index"] = *source.index;
  if (source.labelled) out["label"] = source.label ? py::object(Text(*source.label)) : py::none();
  if (source.labelCode) out["label_code"] = Text(*source.labelCode);
  if (!record.error.empty()) {
    out["error"] = Text(record.error);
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
  const BatchInput one = InputOf(source, bgr);
  BatchRecord record;
  RunReleased([&] {
    const WorkspacePool::Lease ws(pool);
    record = BatchRecord{Measure(*ws, one, steps), {}};
  });
  return DictOf(record, !one.pixels);
}

py::array_t<std::uint8_t> CellOf(WorkspacePool& pool, const py::object& source, const std::string& road, bool bgr,
                                 bool allowGrey) {
  const std::vector<PictureStep> steps = RoadOf(road, allowGrey);
  const BatchInput one = InputOf(source, bgr);
  const WorkspacePool::Lease ws(pool);
  RunReleased([&] { Measure(*ws, one, steps); });
  const CellLevels levels = RoadCell(*ws, steps);
  return py::array_t<std::uint8_t>({CellHeight, CellWidth}, levels.data());
}

// Raised from a batch's callback to stop it when Python has a signal to
// handle (Ctrl-C): the workers stop, and the signal's exception is raised.
struct Interrupted {};

// Asks Python, with its lock, whether a signal's handler raised; at most a
// few times a second, since taking the lock costs the workers time.
class SignalCheck {
 public:
  void operator()() {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(50)) return;
    last_ = now;
    const py::gil_scoped_acquire locked;
    if (PyErr_CheckSignals() != 0) throw Interrupted{};
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// Measures the inputs as the batch does, handing each outcome to `take`
// without the interpreter's lock; Ctrl-C stops the workers and raises.
void RunBatch(std::vector<BatchInput> inputs, const BatchSettings& settings,
              const std::function<void(BatchOutcome&)>& take) {
  std::exception_ptr failure;
  {
    py::gil_scoped_release released;
    try {
      std::istringstream noList;
      BatchInputs pictures(std::move(inputs), noList, false, std::nullopt, Repeats::MeasureEach);
      SignalCheck signalCheck;
      MeasureBatch(pictures, settings, [&](BatchOutcome& outcome) {
        take(outcome);
        signalCheck();
      });
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (!failure) return;
  try {
    std::rethrow_exception(failure);
  } catch (const Interrupted&) {
    throw py::error_already_set();
  } catch (const std::exception& error) {
    SetPythonError(error);
    throw py::error_already_set();
  }
}

BatchSettings SettingsOf(const std::string& road, bool allowGrey, unsigned jobs) {
  BatchSettings settings;
  settings.road = RoadOf(road, allowGrey);
  settings.jobs = jobs;
  return settings;
}

// The sources of a call on many characters (`call`) as a list, which holds
// the arrays while the workers read them.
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

py::list MeasureMany(const py::iterable& sources, const std::string& road, unsigned jobs, bool bgr, bool allowGrey) {
  const py::list kept = SourcesOf(sources, "measure_many");
  const BatchSettings settings = SettingsOf(road, allowGrey, jobs);
  std::vector<BatchOutcome> outcomes;
  RunBatch(InputsOf(kept, bgr), settings, [&](BatchOutcome& outcome) { outcomes.push_back(std::move(outcome)); });
  py::list out;
  for (const auto& outcome : outcomes) out.append(DictOf(outcome.record, outcome.fromFile));
  return out;
}

// The numbers of a feature row, in the order of charcell.FEATURE_NAMES.
constexpr std::size_t kDirections = 8;
constexpr std::size_t kFeatures = CellWidth + CellHeight + 3 + kDirections;

void AppendFeatures(std::vector<std::int32_t>& rows, const BatchRecord& record) {
  const Measurements& m = record.measurements;
  rows.insert(rows.end(), m.columns.begin(), m.columns.end());
  rows.insert(rows.end(), m.rows.begin(), m.rows.end());
  rows.insert(rows.end(), {m.centreColumn, m.centreRow, m.area});
  std::array<std::int32_t, kDirections> directions{};
  for (const std::int32_t step : record.chainCode) ++directions.at(static_cast<std::size_t>(step));
  rows.insert(rows.end(), directions.begin(), directions.end());
}

// The features of many sources made into a matrix as the records come, so
// that no record outlives its row: (X, labels, sources, failures), X an
// (N, 147) int32 array of the measured ones, labels and sources a row each
// ((path, index); for an array None and its place among the arrays),
// failures (path, index, error); with chainCodes also each row's chain code
// as text ("2,2,4,4").
py::tuple FeatureRows(const py::iterable& sources, const std::string& road, unsigned jobs, bool bgr, bool allowGrey,
                      bool chainCodes) {
  const py::list kept = SourcesOf(sources, "features");
  const BatchSettings settings = SettingsOf(road, allowGrey, jobs);
  auto rows = std::make_unique<std::vector<std::int32_t>>();
  struct Row {
    std::optional<std::string> path, label;
    std::optional<std::size_t> index;
    bool labelled;
    std::string error;
    std::string chainCode;
  };
  std::vector<Row> measured, failed;
  std::size_t arrays = 0;
  RunBatch(InputsOf(kept, bgr), settings, [&](BatchOutcome& outcome) {
    BatchRecord& record = outcome.record;
    // An array has no path: its index is its place among the arrays.
    Row row{outcome.fromFile ? std::optional(std::move(record.path)) : std::nullopt, std::move(record.source.label),
            outcome.fromFile ? record.source.index : std::optional(arrays++), record.source.labelled,
            std::move(record.error), {}};
    if (!row.error.empty()) {
      failed.push_back(std::move(row));
      return;
    }
    AppendFeatures(*rows, record);
    for (std::size_t i = 0; chainCodes && i < record.chainCode.size(); ++i)
      row.chainCode += (i ? "," : "") + std::to_string(record.chainCode[i]);
    measured.push_back(std::move(row));
  });
  const auto count = static_cast<py::ssize_t>(measured.size());
  std::vector<std::int32_t>* data = rows.get();
  const py::capsule owner(rows.release(), [](void* held) { delete static_cast<std::vector<std::int32_t>*>(held); });
  const py::array_t<std::int32_t> X({count, static_cast<py::ssize_t>(kFeatures)}, data->data(), owner);
  const auto source = [](const Row& row) {
    return py::make_tuple(row.path ? PathText(*row.path) : py::none(),
                          row.index ? py::object(py::int_(*row.index)) : py::object(py::none()));
  };
  py::list labels, info, failures, codes;
  for (const Row& row : measured) {
    labels.append(row.labelled && row.label ? py::object(Text(*row.label)) : py::object(py::none()));
    info.append(source(row));
    if (chainCodes) codes.append(Text(row.chainCode));
  }
  for (const Row& row : failed)
    failures.append(py::make_tuple(row.path ? PathText(*row.path) : py::none(),
                                   row.index ? py::object(py::int_(*row.index)) : py::object(py::none()),
                                   Text(row.error)));
  if (chainCodes) return py::make_tuple(X, labels, info, failures, codes);
  return py::make_tuple(X, labels, info, failures);
}

std::optional<std::uint64_t> OffsetOf(const py::object& offset) {
  return offset.is_none() ? std::nullopt : std::optional(offset.cast<std::uint64_t>());
}

// The sample ranges of a container, as (start, stop, from, offset) tuples
// (offset None where the reading starts at the front), or None for a file
// that is not a container or cannot be opened: it is measured whole, to give
// the batch's one record.
py::object SplitContainer(const py::object& path, std::size_t samples) {
  if (samples == 0) throw py::value_error("a range holds at least one sample");
  const std::string name = PathBytes(path);
  if (!IsContainer(name)) return py::none();
  std::optional<std::vector<SampleRange>> ranges;
  {
    py::gil_scoped_release released;
    try {
      ranges = OpenContainer(name)->Split(samples);
    } catch (const std::exception&) {
    }
  }
  if (!ranges) return py::none();
  py::list out;
  for (const SampleRange& range : *ranges)
    out.append(py::make_tuple(range.start, range.stop, range.from,
                              range.offset ? py::object(py::int_(*range.offset)) : py::object(py::none())));
  return out;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty() || from == to) return;
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The batch's JSON lines of the samples [start, stop) of the container read
// at `path`, recorded as at `given` (the path as the user gave it, which a
// failure's reason names too): (lines, records, failed).
py::tuple MeasureRange(const py::object& path, const py::object& given, const py::tuple& range,
                       const std::string& road, bool allowGrey, unsigned jobs) {
  const BatchSettings settings = SettingsOf(road, allowGrey, jobs);
  const std::string read = PathBytes(path), recorded = PathBytes(given);
  const SampleRange samples{range[0].cast<std::size_t>(), range[1].cast<std::size_t>(), range[2].cast<std::size_t>(),
                            OffsetOf(range[3])};
  std::string lines;
  std::size_t records = 0, failed = 0;
  RunBatch({BatchInput(read, samples)}, settings, [&](BatchOutcome& outcome) {
    BatchRecord& record = outcome.record;
    record.path = recorded;
    ReplaceAll(record.error, read, recorded);
    lines += JsonLine(record);
    ++records;
    failed += !record.error.empty();
  });
  return py::make_tuple(py::bytes(lines), records, failed);
}

// How many records a stopped run's JSON lines file holds for these inputs,
// as the batch's --resume counts them (a torn last line cut off, the file
// refused when it is of another run): (records, failed).
py::tuple Recorded(const py::object& jsonl, const py::iterable& inputs, const std::string& road, bool allowGrey) {
  const std::vector<PictureStep> steps = RoadOf(road, allowGrey);
  const std::string file = PathBytes(jsonl);
  std::vector<BatchInput> names;
  for (const auto& input : inputs) names.emplace_back(PathBytes(input));
  std::size_t records = 0, failed = 0;
  RunReleased([&] {
    std::istringstream noList;
    BatchInputs pictures(std::move(names), noList, false, std::nullopt);
    failed = SkipRecorded(file, pictures, steps, [&](bool) { ++records; });
  });
  return py::make_tuple(records, failed);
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
  out.path = py::module_::import("os").attr("fsencode")(record["path"]).cast<std::string>();
  RecordSource& source = out.source;
  if (record.contains("index")) source.index = record["index"].cast<std::size_t>();
  if ((source.labelled = record.contains("label")) && !record["label"].is_none())
    source.label = record["label"].cast<std::string>();
  if (record.contains("label_code")) source.labelCode = record["label_code"].cast<std::string>();
  if (record.contains("error")) {
    out.error = py::module_::import("os").attr("fsencode")(record["error"]).cast<std::string>();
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
// file once: (path, error) pairs, the error None unless the input could not
// even be listed.
py::list ListPictures(const py::iterable& inputs) {
  if (py::isinstance<py::str>(inputs) || py::isinstance<py::bytes>(inputs))
    throw py::type_error("list_pictures takes a list of inputs, not one path");
  std::vector<BatchInput> names;
  for (const auto& input : inputs) names.emplace_back(PathBytes(input));
  std::vector<InputPicture> found;
  {
    py::gil_scoped_release released;
    std::istringstream noList;
    BatchInputs pictures(std::move(names), noList, false, std::nullopt);
    pictures.KeepContainersWhole();
    while (auto picture = pictures.Next())
      if (!picture->repeat) found.push_back(std::move(*picture));
  }
  py::list out;
  for (const auto& picture : found)
    out.append(py::make_tuple(PathText(picture.path), picture.error.empty() ? py::object(py::none())
                                                                            : py::object(Text(picture.error))));
  return out;
}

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

// The samples of one container, read one at a time as Python asks.
class SampleIterator {
 public:
  // With failuresAsItems a sample that cannot be read is the item (index,
  // None, None, None, reason) instead of an OSError.
  SampleIterator(const py::object& path, bool failuresAsItems)
      : path_(PathBytes(path)), failuresAsItems_(failuresAsItems) {
    RunReleased([&] { reader_ = OpenContainer(path_); });
  }

  // (index, label, label_code, picture): the picture as the road receives
  // it, (H, W) uint8 grey levels, ink dark. A sample that cannot be read
  // raises OSError naming its index.
  py::tuple Next() {
    std::optional<ContainerItem> item;
    RunReleased([&] { item = reader_->Next(); });
    if (!item) throw py::stop_iteration();
    if (const auto* failed = std::get_if<FailedSample>(&*item)) {
      if (failuresAsItems_)
        return py::make_tuple(failed->index, py::none(), py::none(), py::none(), Text(failed->reason));
      const std::string message = path_ + " sample " + std::to_string(failed->index) + ": " + failed->reason;
      PyErr_SetObject(PyExc_OSError, Text(message).ptr());
      throw py::error_already_set();
    }
    const auto& sample = std::get<ContainerSample>(*item);
    const py::object label = sample.label ? py::object(Text(*sample.label)) : py::none();
    if (failuresAsItems_)
      return py::make_tuple(sample.index, label, Text(sample.labelCode), ArrayOfPicture(sample.picture), py::none());
    return py::make_tuple(sample.index, label, Text(sample.labelCode), ArrayOfPicture(sample.picture));
  }

 private:
  std::string path_;
  bool failuresAsItems_;
  std::unique_ptr<ContainerReader> reader_;
};

}  // namespace
}  // namespace charcell::python

PYBIND11_MODULE(_engine, m) {
  using namespace charcell;
  using namespace charcell::python;
  using namespace pybind11::literals;
  m.doc() = "The compiled engine of charcell; use it through the charcell package.";
  // The module owns its workspaces; the functions below borrow them.
  py::class_<WorkspacePool>(m, "_WorkspacePool");
  auto* pool = new WorkspacePool;
  m.attr("_workspaces") = py::cast(pool, py::return_value_policy::take_ownership);
  m.attr("DEFAULT_ROAD") = kDefaultRoad;
  m.def("measure",
        [pool](const py::object& source, const std::string& road, bool bgr, bool allowGrey) {
          return MeasureOne(*pool, source, road, bgr, allowGrey);
        },
        "source"_a, "road"_a = kDefaultRoad, py::kw_only(), "bgr"_a = false, "allow_grey"_a = false,
        R"(Measure one character and return its record.

source: a picture file's path (str, bytes or os.PathLike), or a numpy uint8
  array: (H, W) grey, (H, W, 3) RGB or (H, W, 4) RGBA as PIL and scikit-image
  give them, or BGR/BGRA with bgr=True as OpenCV gives them. An array is
  measured exactly as a 24-bit bitmap file holding the same pixels would be
  (alpha is left out, as a picture file's is); any strides will do.
road: the picture commands between opening and measuring, as the batch's
  --road takes them ("normalise threshold otsu", "normalise threshold 128 thin").
allow_grey: measure a road that leaves grey levels (as --allow-grey).

Returns a dict with the keys of a batch JSON record: path (None for an
array), width, height, threshold (None when nothing was binarised), columns
(46 counts), rows (90 counts), centre_column, centre_row, area, chain_code
(numpy int32 arrays) and chain_length.

Raises ValueError for a bad road, an array of the wrong shape or a path with
a NUL, TypeError for an array that is not uint8 or a source of another type.
A file the system will not open raises the OSError open() would
(FileNotFoundError, IsADirectoryError, PermissionError, with errno and
filename); a file that is not a picture, or that its reader refuses, an
OSError with the engine's message.)");
  m.def("cell",
        [pool](const py::object& source, const std::string& road, bool bgr, bool allowGrey) {
          return CellOf(*pool, source, road, bgr, allowGrey);
        },
        "source"_a, "road"_a = kDefaultRoad, py::kw_only(), "bgr"_a = false, "allow_grey"_a = false,
        R"(Run the road on one character and return the 90 x 46 uint8 cell it leaves.

For a road that ends black and white the cell is what the features count: 0
black, 255 white. For a road that leaves grey levels (allow_grey=True, as
"normalise" alone, or a road ending in grey, negative or contour) it is the
grey levels of the picture the road ended on, for a network that learns from
grey cells. Takes the same arguments and raises the same exceptions as
measure.)");
  m.def("measure_many",
        [](const py::iterable& sources, const std::string& road, unsigned jobs, bool bgr, bool allowGrey) {
          return MeasureMany(sources, road, jobs, bgr, allowGrey);
        },
        "sources"_a, "road"_a = kDefaultRoad, "jobs"_a = 0u, py::kw_only(), "bgr"_a = false,
        "allow_grey"_a = false,
        R"(Measure many characters on C++ threads and return their records in order.

sources: an iterable of paths or arrays, as measure takes them; a folder is
  searched as the batch searches it (recursively, in name order, picture
  files only), giving a record for each picture in it. A path given twice is
  measured twice.
jobs: the number of threads, 0 for one per processor (at most 64).

The interpreter's lock is released while the threads work; Ctrl-C stops them
within a fraction of a second and raises KeyboardInterrupt. A source that
fails gives {"path": ..., "error": "..."} with the engine's message, as in the
batch, and the others go on. A bad road, or an array of the wrong type or
shape, raises before anything is measured, as measure does.)");
  m.def("list_pictures", &ListPictures, "inputs"_a,
        R"(The pictures charcell-cli batch would measure for these inputs, in its order.

inputs: paths of picture files, containers and folders (searched
recursively, in name order, for both). Returns a list of (path, error)
pairs, a container once as a file (measure_many gives its samples), each file
once; error is None, or the reason when an input could not even be listed (a
folder that cannot be read).)");
  py::class_<SampleIterator>(m, "_Samples")
      .def("__iter__", [](SampleIterator& self) -> SampleIterator& { return self; })
      .def("__next__", &SampleIterator::Next);
  m.def("_sample_items", [](const py::object& path) { return SampleIterator(path, true); }, "path"_a,
        "The samples of a container as (index, label, label_code, picture, None), a failed one as (index, None, "
        "None, None, reason).");
  m.def("samples", [](const py::object& path) { return SampleIterator(path, false); }, "path"_a,
        R"(Iterate the samples of a container: (index, label, label_code, picture).

path: a GNT, IDX (with its labels file beside it), ETL or tar container.
picture is a uint8 array as the road receives it, ink dark on white paper:
(H, W) grey levels (GNT, IDX, ETL), or (H, W, 3) RGB for a colour picture
of a tar shard: measure(picture) gives the record the batch
gives the sample. label is None where the stored code names no character.
A sample that cannot be read raises OSError naming its index; the file is
read one sample at a time, never whole.)");
  m.def("_feature_rows", &FeatureRows, "sources"_a, "road"_a = kDefaultRoad, "jobs"_a = 0u, py::kw_only(),
        "bgr"_a = false, "allow_grey"_a = false, "chain_codes"_a = false,
        "The features of many sources as charcell.features gives them: (X, labels, sources, failures), and with "
        "chain_codes=True each row's chain code as text.");
  m.def("_is_container", [](const py::object& path) { return IsContainer(PathBytes(path)); }, "path"_a,
        "Whether the batch reads the file at path as a container of samples (by its name).");
  m.def("_split", &SplitContainer, "path"_a, "samples"_a,
        "A container's sample ranges of at most `samples` each: (start, stop, from, offset) tuples, or None.");
  m.def("_measure_range", &MeasureRange, "path"_a, "given"_a, "range"_a, "road"_a = kDefaultRoad,
        "allow_grey"_a = false, "jobs"_a = 0u,
        "The batch's JSON lines of one range of a container, recorded under `given`: (lines, records, failed).");
  m.def("_recorded", &Recorded, "jsonl"_a, "inputs"_a, "road"_a = kDefaultRoad, "allow_grey"_a = false,
        "The records a stopped run's JSON lines file holds for the inputs, as --resume counts them: (records, failed).");
  m.def("_check_output",
        [](const std::string& option, const py::object& path, const py::list& inputs) {
          std::vector<std::string> names;
          for (const py::handle input : inputs) names.push_back(PathBytes(py::reinterpret_borrow<py::object>(input)));
          try {
            CheckOutputs({{option, PathBytes(path)}}, names);
          } catch (const UsageError& error) {
            PyErr_SetObject(PyExc_ValueError, Text(error.what()).ptr());
            throw py::error_already_set();
          }
        },
        "option"_a, "path"_a, "inputs"_a,
        "Raises ValueError, as the batch refuses it, for an output file that is an input or a picture an input "
        "folder would give.");
  m.def("_json_line", [](const py::dict& record) { return py::bytes(JsonLine(RecordOf(record))); }, "record"_a,
        "The batch's JSON line of a record dict (with its line feed), as bytes.");
}
