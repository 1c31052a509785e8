#include "batch/BatchRun.h"

#include "batch/FeatureFolder.h"
#include "batch/OrderedWork.h"
#include "batch/Workers.h"
#include "features/FeatureCommands.h"
#include "imaging/InkPlane.h"
#include "platform/BitmapFile.h"
#include "platform/Failure.h"
#include "platform/FileBatchReader.h"
#include "platform/FileWriter.h"
#include "road/CharacterRoad.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace charcell {
namespace {

// A picture on its way from a worker to the writer.
struct Measured {
  BatchOutcome outcome;
  std::unique_ptr<Workspace> ws;  // kept only when feature files are written
};

// Beside the feature files of a run that asks for the gradient: the square
// it was measured on, to look at.
constexpr char kSquarePicture[] = "square.bmp";

// Pictures a worker takes at a time when it writes no feature files: each
// taking and handing back wakes a thread or two, which costs about as much as
// measuring a small picture. A worker that writes feature files hands over its
// workspace with each picture, so it takes one at a time.
constexpr std::size_t kPicturesAWindow = 16;

ChartPictures Charts(const BatchSettings& settings) {
  return settings.charts ? ChartPictures::Draw : ChartPictures::Skip;
}

// A container's sample has a folder of its own below the container's.
std::filesystem::path FeatureFolder(const BatchSettings& settings, const std::string& picturePath,
                                    std::optional<std::size_t> index) {
  std::filesystem::path folder = std::filesystem::path(settings.featureFolder) / FeatureFolderFor(picturePath);
  return index ? folder / std::to_string(*index) : folder;
}

// A resumed run that writes feature files, and this picture's are all there.
bool AlreadySaved(const BatchSettings& settings, const InputPicture& input) {
  if (!settings.resume || !settings.passOverSaved || settings.featureFolder.empty()) return false;
  const auto folder = FeatureFolder(settings, input.path, input.source.index);
  std::error_code error;
  for (const auto& name : FeatureFileNames(Charts(settings)))
    if (!std::filesystem::is_regular_file(folder / name, error)) return false;
  return !settings.gradient || std::filesystem::is_regular_file(folder / kSquarePicture, error);
}

// A picture's outcome as far as it is known before it is measured: an input
// that could not be listed, a repeat and a resumed picture whose feature
// files are all there are not measured at all.
BatchOutcome Unmeasured(const InputPicture& input, const BatchSettings& settings) {
  BatchOutcome outcome;
  outcome.record.path = input.path;
  outcome.record.error = input.error;
  outcome.record.source = input.source;
  outcome.repeat = input.repeat;
  outcome.fromFile = !input.pixels || input.source.index.has_value();
  if (input.error.empty() && !input.repeat && outcome.fromFile) outcome.alreadySaved = AlreadySaved(settings, input);
  return outcome;
}

bool IsToMeasure(const BatchOutcome& outcome) {
  return !outcome.record.Failed() && !outcome.repeat && !outcome.alreadySaved;
}

// ws is the worker's own, kept from picture to picture unless the writer
// needs it for the feature files.
void Measure(const InputPicture& input, const BatchSettings& settings, std::unique_ptr<Workspace>& ws,
             const FileContent& content, Measured& measured) {
  if (!ws) ws = Workspace::Create();
  // The workspace's texts are written only into feature files.
  const FeatureTexts texts = settings.featureFolder.empty() ? FeatureTexts::Skip : FeatureTexts::Fill;
  BatchRecord& record = measured.outcome.record;
  record = MeasureInput(input, settings.road, *ws, settings.gradient, texts, content);
  if (!record.Failed() && !settings.featureFolder.empty()) measured.ws = std::move(ws);
}

// What one worker holds from window to window.
struct Worker {
  std::unique_ptr<Workspace> ws;
  FileBatchReader files;
  std::vector<std::string> paths;                  // of the window's files the road reads whole
  std::vector<std::optional<std::size_t>> fileOf;  // each picture's place among them, if it has one

  explicit Worker(std::size_t window) : files(window) {}

  // Measures every picture of the window that is to be measured, in order;
  // the files the road reads whole are read by `files`, several with one
  // request where it can.
  void MeasureWindow(std::vector<std::pair<std::size_t, InputPicture>>& pictures, const BatchSettings& settings,
                     std::vector<std::pair<std::size_t, Measured>>& done) {
    done.clear();
    paths.clear();
    fileOf.assign(pictures.size(), std::nullopt);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      const InputPicture& input = pictures[i].second;
      done.emplace_back(pictures[i].first, Measured{Unmeasured(input, settings), nullptr});
      if (IsToMeasure(done.back().second.outcome) && !input.pixels &&
          ReadsFileWhole(input.ReadPath(), settings.road, settings.gradient)) {
        fileOf[i] = paths.size();
        paths.push_back(input.ReadPath());
      }
    }
    files.Read(paths);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      Measured& measured = done[i].second;
      if (!IsToMeasure(measured.outcome)) continue;
      const FileContent content = fileOf[i] ? FileContent([&, file = *fileOf[i]] { return files.Content(file); })
                                            : FileContent();
      Measure(pictures[i].second, settings, ws, content, measured);
    }
  }
};

void CreateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw CannotCreateFolder(folder.string(), error.value());
}

void SaveFeatures(const Measured& measured, const BatchSettings& settings) {
  const auto folder = FeatureFolder(settings, measured.outcome.record.path, measured.outcome.record.source.index);
  CreateFolder(folder);
  if (settings.resume) RemoveUnfinishedWrites(folder);  // what a killed run left
  SaveFeatureFiles(*measured.ws, folder, ChainCodeFileText(*measured.ws), Charts(settings));
  const FloatPlane& square = measured.outcome.record.square;
  if (settings.gradient)
    WriteFileAtomically(folder / kSquarePicture, EncodeBitmapFile(BitmapOfGreyLevels(GreyLevelsOfInk(square))));
}

}  // namespace

BatchRecord MeasureInput(const InputPicture& input, std::span<const PictureStep> road, Workspace& ws,
                         const std::optional<GradientRequest>& gradient, FeatureTexts texts,
                         const FileContent& content) {
  BatchRecord record;
  if (!input.error.empty()) {  // a sample or an input that could not even be read: its failure is its record
    record.path = input.path;
    record.error = input.error;
    record.source = input.source;
    return record;
  }
  try {
    record = BatchRecord{input.pixels ? MeasureCharacter(ws, input.pixels(), input.path, road, gradient, texts)
                                      : MeasureCharacter(ws, input.ReadPath(), road, gradient, texts, content),
                         {}};
    record.path = input.path;
  } catch (const std::exception& failure) {
    record.path = input.path;
    record.error = NamedAsGiven(ErrorBoxText(failure.what()), input);
  }
  record.source = input.source;
  return record;
}

std::optional<std::filesystem::path> MakeFeatureFolder(const BatchSettings& settings) {
  if (settings.featureFolder.empty()) return std::nullopt;
  CreateFolder(settings.featureFolder);
  return std::filesystem::path(settings.featureFolder);
}

void MeasureBatch(BatchInputs& inputs, const BatchSettings& settings,
                  const std::function<void(BatchOutcome&)>& take) {
  const unsigned jobs = WorkerCount(settings.jobs);
  const std::size_t window = settings.featureFolder.empty() ? kPicturesAWindow : 1;
  OrderedWork<Measured> work(inputs, 4 * jobs * window);
  std::vector<std::jthread> workers;
  for (unsigned i = 0; i < jobs; ++i) {
    workers.emplace_back([&] {
      Worker worker(window);
      std::vector<std::pair<std::size_t, Measured>> done;
      for (auto pictures = work.Take(window); !pictures.empty(); pictures = work.Take(window)) {
        worker.MeasureWindow(pictures, settings, done);
        work.Put(done);
      }
    });
  }
  try {
    while (auto measured = work.NextInOrder()) {
      BatchRecord& record = measured->outcome.record;
      if (!record.Failed() && measured->ws) {
        try {
          SaveFeatures(*measured, settings);
        } catch (const std::exception& failure) {
          record.error = ErrorBoxText(failure.what());
        }
      }
      take(measured->outcome);
    }
  } catch (...) {
    work.Stop();
    throw;
  }
}

}  // namespace charcell
