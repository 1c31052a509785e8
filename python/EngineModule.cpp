// The engine for Python: the module's functions, each a thin caller of the
// engine's road or batch, with Python's values in and out.

// Python's headers name a member `slots`, which Qt's headers define as a
// macro: Python's come first.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "batch/BatchJob.h"
#include "batch/containers/Containers.h"
#include "features/FeatureVector.h"
#include "imaging/InkPlane.h"
#include "python/ClusterParts.h"
#include "python/FeatureRows.h"
#include "python/PythonBatch.h"
#include "python/PythonErrors.h"
#include "python/RecordDicts.h"
#include "python/Released.h"
#include "python/Samples.h"
#include "python/Sources.h"
#include "python/WorkspacePool.h"
#include "road/CharacterRoad.h"
#include "road/RoadCell.h"
#include "road/RoadWords.h"

#include <optional>
#include <sstream>
#include <vector>

namespace py = pybind11;

namespace charcell::python {
namespace {

CharacterRecord Measure(Workspace& ws, const BatchInput& source, const std::vector<PictureStep>& road,
                        const std::optional<GradientRequest>& square = std::nullopt) {
  return source.pixels ? MeasureCharacter(ws, source.pixels(), source.path, road, square)
                       : MeasureCharacter(ws, source.path, road, square);
}

py::dict MeasureOne(WorkspacePool& pool, const py::object& source, const std::string& road, bool bgr,
                    bool allowGrey, const std::string& kind, const std::string& normalise, int size) {
  const std::vector<PictureStep> steps = RoadOf(road, allowGrey);
  const std::optional<GradientRequest> gradient = RequestOf(kind, normalise, size).gradient;
  const BatchInput one = InputOf(source, bgr);
  BatchRecord record;
  RunReleased([&] {
    const WorkspacePool::Lease ws(pool);
    record = BatchRecord{Measure(*ws, one, steps, gradient), {}};
  });
  return DictOf(record, !one.pixels);
}

// The road's cell, or with `normalise` the picture's normalised square as
// grey levels (the road is still taken, so a source fails as it would).
py::array_t<std::uint8_t> CellOf(WorkspacePool& pool, const py::object& source, const std::string& road, bool bgr,
                                 bool allowGrey, const py::object& normalise, int size) {
  const std::vector<PictureStep> steps = RoadOf(road, allowGrey);
  const std::optional<GradientRequest> square =
      normalise.is_none() ? std::nullopt : std::optional(SquareOf(normalise.cast<std::string>(), size));
  const BatchInput one = InputOf(source, bgr);
  const WorkspacePool::Lease ws(pool);
  CharacterRecord record;
  RunReleased([&] { record = Measure(*ws, one, steps, square); });
  if (square) {
    const GreyLevels levels = GreyLevelsOfInk(record.square);
    return py::array_t<std::uint8_t>({levels.height, levels.width}, levels.levels.data());
  }
  const CellLevels levels = RoadCell(*ws, steps);
  return py::array_t<std::uint8_t>({CellHeight, CellWidth}, levels.data());
}

py::list MeasureMany(const py::object& sources, const std::string& road, unsigned jobs, bool bgr, bool allowGrey,
                     const py::object& progress, const std::string& kind, const std::string& normalise, int size) {
  BatchSettings settings = SettingsOf(road, allowGrey, jobs);
  settings.gradient = RequestOf(kind, normalise, size).gradient;
  const py::list kept = SourcesOf(sources, "measure_many");
  BatchJob job{InputsOf(kept, bgr), {}, std::move(settings), {}, {}};
  job.walk.repeats = Repeats::MeasureEach;
  std::vector<BatchOutcome> outcomes;
  std::ostringstream noRecords;
  RunPythonBatch(
      std::move(job), progress, [&](BatchOutcome& outcome) { outcomes.push_back(std::move(outcome)); }, noRecords);
  py::list out;
  for (const auto& outcome : outcomes) {
    if (out.size() % 1024 == 1023) RaisePendingSignal();
    out.append(DictOf(outcome.record, outcome.fromFile));
  }
  return out;
}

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
  // The cell's size and the names of the feature matrices' columns, which the
  // package reads here rather than spelling them again.
  m.attr("CELL_WIDTH") = CellWidth;
  m.attr("CELL_HEIGHT") = CellHeight;
  m.attr("FEATURE_NAMES") = py::tuple(py::cast(DefaultFeatureSet().names()));
  // Each kind's columns, as charcell.feature_names gives them, and the
  // normalisations of the gradient's square, the default first.
  py::dict kindNames;
  for (const FeatureKind& kind : FeatureKinds()) kindNames[py::str(std::string(kind.name))] = py::tuple(py::cast(kind.Names()));
  m.attr("_FEATURE_KIND_NAMES") = kindNames;
  py::list normalisations;
  for (const SquareNormalisationName& named : SquareNormalisationNames()) normalisations.append(std::string(named.name));
  m.attr("NORMALISATIONS") = py::tuple(normalisations);
  m.attr("DEFAULT_SQUARE_SIZE") = kDefaultSquareSize;
  const std::string defaultKind(DefaultFeatureKind().name);
  const std::string defaultNormalisation(SquareNormalisationNames().front().name);
  m.def("measure",
        [pool](const py::object& source, const std::string& road, bool bgr, bool allowGrey, const std::string& kind,
               const std::string& normalise, int size) {
          return MeasureOne(*pool, source, road, bgr, allowGrey, kind, normalise, size);
        },
        "source"_a, "road"_a = kDefaultRoad, py::kw_only(), "bgr"_a = false, "allow_grey"_a = false,
        "kind"_a = defaultKind, "normalise"_a = defaultNormalisation, "size"_a = kDefaultSquareSize,
        R"(Measure one character and return its record.

source: a picture file's path (str, bytes or os.PathLike), or a numpy uint8
  array: (H, W) grey, (H, W, 3) RGB or (H, W, 4) RGBA as PIL and scikit-image
  give them, or BGR/BGRA with bgr=True as OpenCV gives them. An array is
  measured exactly as a 24-bit bitmap file holding the same pixels would be
  (alpha is left out, as a picture file's is); any strides will do.
road: the picture commands between opening and measuring, as the batch's
  --road takes them ("normalise threshold otsu", "normalise threshold 128 thin").
allow_grey: measure a road that leaves grey levels (as --allow-grey).
kind: one of FEATURE_KINDS, as the batch's --features takes it: "gradient"
  or "both" add the gradient feature of the picture's normalised square.
normalise, size: the square's normalisation (one of NORMALISATIONS) and side,
  as features takes them.

Returns a dict with the keys of a batch JSON record: path (None for an
array), width, height, threshold (None when nothing was binarised), columns
(46 counts), rows (90 counts), centre_column, centre_row, area, chain_code
(numpy int32 arrays) and chain_length; with the gradient feature, gradient
(512 float32 values, in the order of feature_names("gradient")).

Raises ValueError for a bad road, an array of the wrong shape or a path with
a NUL, TypeError for an array that is not uint8 or a source of another type.
A file the system will not open raises the OSError open() would
(FileNotFoundError, IsADirectoryError, PermissionError, with errno and
filename); a file that is not a picture, or that its reader refuses, an
OSError with the engine's message.)");
  m.def("cell",
        [pool](const py::object& source, const std::string& road, bool bgr, bool allowGrey,
               const py::object& normalise, int size) {
          return CellOf(*pool, source, road, bgr, allowGrey, normalise, size);
        },
        "source"_a, "road"_a = kDefaultRoad, py::kw_only(), "bgr"_a = false, "allow_grey"_a = false,
        "normalise"_a = py::none(), "size"_a = kDefaultSquareSize,
        R"(Run the road on one character and return the 90 x 46 uint8 cell it leaves.

For a road that ends black and white the cell is what the features count: 0
black, 255 white. For a road that leaves grey levels (allow_grey=True, as
"normalise" alone, or a road ending in grey, negative or contour) it is the
grey levels of the picture the road ended on, for a network that learns from
grey cells. Takes the same arguments and raises the same exceptions as
measure.

normalise: None (the default) for the road's cell, or one of NORMALISATIONS
  for the square the gradient feature is measured on instead: the picture as
  opened, its ink normalised ("moment", "line-density": size x size; "cell":
  90 x 46, size not used), 0 for full ink, 255 for paper, the levels between
  rounded. size: the square's side, 8 to 1024 (64 by default).)");
  m.def("measure_many",
        &MeasureMany,
        "sources"_a, "road"_a = kDefaultRoad, "jobs"_a = 0u, py::kw_only(), "bgr"_a = false,
        "allow_grey"_a = false, "progress"_a = py::none(), "kind"_a = defaultKind,
        "normalise"_a = defaultNormalisation, "size"_a = kDefaultSquareSize,
        R"(Measure many characters on C++ threads and return their records in order.

sources: an iterable of paths or arrays, as measure takes them; a folder is
  searched as the batch searches it (recursively, in name order, picture
  files only), giving a record for each picture in it; one that holds no
  pictures or samples raises ValueError, naming it, once the run is done. A
  path given twice is measured twice.
jobs: the number of threads, 0 for one per processor (at most 64).
progress: None, or a callable called as progress(done, total) a few times a
  second and once at the end: the records given so far and how many there
  will be (each sample of a container counted).
kind, normalise, size: as measure takes them.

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
  m.def("_sample_items", [](const py::object& path) { return std::make_unique<SampleIterator>(path); }, "path"_a,
        "The items of a container as (index, label, label_code, picture, failure, class_number): failure None "
        "for a sample read, its reason (and the rest None) for one that could not be; class_number the label as "
        "a number where the container labels by class number (IDX), else None.");
  m.def("_feature_rows", &FeatureRows, "sources"_a, "road"_a = kDefaultRoad, "jobs"_a = 0u, py::kw_only(),
        "bgr"_a = false, "allow_grey"_a = false, "chain_codes"_a = false, "progress"_a = py::none(),
        "kind"_a = defaultKind, "normalise"_a = defaultNormalisation,
        "size"_a = kDefaultSquareSize,
        "The features of many sources as charcell.features gives them: (X, labels, sources, failures), and with "
        "chain_codes=True each row's chain code as text.");
  m.def("_sources", [](const py::object& sources) { return SourcesOf(sources, "cells"); }, "sources"_a,
        "The sources of a call on many characters as a list: one path, one picture or a stack of them, or the "
        "items of an iterable.");
  m.def("_is_container", [](const py::object& path) { return IsContainer(PathBytes(path)); }, "path"_a,
        "Whether the batch reads the file at path as a container of samples (by its name).");
  m.def("_plan", &PlanRun, "inputs"_a, "samples"_a, "list"_a = py::none(), "null"_a = false,
        "The run's items as the batch walks the inputs, (path, error, ranges), ranges None for a picture or the "
        "container's (start, stop, from, offset) ranges of at most `samples` items; and the batch's message for "
        "each folder named that held nothing to measure: (items, nothing_found).");
  m.def("_measure_parts", &MeasureParts, "parts"_a, "road"_a = kDefaultRoad, "allow_grey"_a = false, "jobs"_a = 0u,
        py::kw_only(), "kind"_a = defaultKind, "normalise"_a = defaultNormalisation, "size"_a = kDefaultSquareSize,
        "The batch's JSON lines of (path, read_at, range) parts, recorded under path, with the features the "
        "kind asks for: (lines, records, failed).");
  m.def("_recorded", &Recorded, "jsonl"_a, "inputs"_a, "road"_a = kDefaultRoad, "allow_grey"_a = false,
        "list"_a = py::none(), "null"_a = false, py::kw_only(), "kind"_a = defaultKind,
        "normalise"_a = defaultNormalisation, "size"_a = kDefaultSquareSize,
        "The records a stopped run's JSON lines file holds for the inputs, as --resume counts them: (records, failed).");
  m.def("_check_output", &CheckOutput, "option"_a, "path"_a, "inputs"_a,
        "Raises ValueError, as the batch refuses it, for an output file that is an input or a picture an input "
        "folder would give.");
  m.def("_json_line", [](const py::dict& record) { return py::bytes(JsonLine(RecordOf(record))); }, "record"_a,
        "The batch's JSON line of a record dict (with its line feed), as bytes.");
}
