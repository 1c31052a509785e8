#include "cli/Batch.h"

#include "cli/BatchInputs.h"
#include "cli/BatchOptions.h"
#include "cli/BatchProgress.h"
#include "cli/BatchRecord.h"
#include "cli/FeatureFolder.h"
#include "cli/OrderedWork.h"
#include "cli/RecordOutput.h"
#include "cli/ResumedRecords.h"
#include "features/FeatureCommands.h"
#include "platform/Failure.h"
#include "platform/FileWriter.h"
#include "road/CharacterRoad.h"

#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

namespace charcell {
namespace {

// A picture on its way from a worker to the writer.
struct Measured {
  BatchRecord record;
  bool repeat = false;            // the path came earlier: no record of its own
  bool alreadySaved = false;      // resumed, and its feature files are all there
  std::unique_ptr<Workspace> ws;  // kept only when feature files are written
};

ChartPictures Charts(const BatchOptions& options) {
  return options.charts ? ChartPictures::Draw : ChartPictures::Skip;
}

std::filesystem::path FeatureFolder(const BatchOptions& options, const std::string& picturePath) {
  return std::filesystem::path(options.out) / FeatureFolderFor(picturePath);
}

// A resumed run writes only feature files, and this picture's are all there.
bool AlreadySaved(const BatchOptions& options, const std::string& picturePath) {
  if (!options.resume || options.out.empty() || !options.jsonl.empty()) return false;
  const auto folder = FeatureFolder(options, picturePath);
  std::error_code error;
  for (const auto& name : FeatureFileNames(Charts(options)))
    if (!std::filesystem::is_regular_file(folder / name, error)) return false;
  return true;
}

// ws is the worker's own, kept from picture to picture unless the writer
// needs it for the feature files.
Measured Measure(const InputPicture& input, const BatchOptions& options, std::unique_ptr<Workspace>& ws) {
  Measured measured;
  measured.record.path = input.path;
  measured.record.error = input.error;
  measured.repeat = input.repeat;
  if (!input.error.empty() || input.repeat) return measured;
  if ((measured.alreadySaved = AlreadySaved(options, input.path))) return measured;
  if (!ws) ws = Workspace::Create();
  try {
    measured.record = BatchRecord{MeasureCharacter(*ws, input.path, options.road), {}};
    if (!options.out.empty()) measured.ws = std::move(ws);
  } catch (const std::exception& failure) {
    measured.record.error = ErrorBoxText(failure.what());
  }
  return measured;
}

void CreateFolder(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw Failure("Cannot create folder " + folder.string() + ": " + error.message());
}

void SaveFeatures(const Measured& measured, const BatchOptions& options) {
  const auto folder = FeatureFolder(options, measured.record.path);
  CreateFolder(folder);
  if (options.resume) RemoveUnfinishedWrites(folder);  // what a killed run left
  SaveFeatureFiles(*measured.ws, folder, ChainCodeFileText(*measured.ws), Charts(options));
}

// The records and feature files of one run, written by one thread in input
// order.
class Writer {
 public:
  Writer(const BatchOptions& options, std::ostream& out, std::ostream& err, bool errIsTerminal)
      : options_(options), err_(err), errIsTerminal_(errIsTerminal) {
    if (!options.jsonl.empty()) jsonl_.emplace(options.jsonl, out, options.resume);
    if (!options.csv.empty()) {
      csv_.emplace(options.csv, out);
      csv_->Write(CsvHeader());
    }
  }

  // Returns whether the picture failed.
  bool Write(Measured& measured) {
    BatchRecord& record = measured.record;
    if (measured.repeat) {
      Report(record.path, "given again; measured once");
      return false;
    }
    if (measured.alreadySaved) return false;
    if (record.error.empty() && measured.ws) {
      try {
        SaveFeatures(measured, options_);
      } catch (const std::exception& failure) {
        record.error = ErrorBoxText(failure.what());
      }
    }
    if (!record.error.empty()) Report(record.path, record.error);
    if (jsonl_) jsonl_->Write(JsonLine(record));
    if (csv_) csv_->Write(CsvRow(record));
    return !record.error.empty();
  }

  void Flush() {
    if (jsonl_) jsonl_->Flush();
    if (csv_) csv_->Flush();
  }

 private:
  void Report(const std::string& path, const std::string& what) {
    err_ << (errIsTerminal_ ? "\r\033[K" : "") << "charcell-cli batch: " << path << ": " << what << '\n';
  }

  const BatchOptions& options_;
  std::ostream& err_;
  const bool errIsTerminal_;
  std::optional<RecordOutput> jsonl_;
  std::optional<RecordOutput> csv_;
};

// Passes over the pictures that a stopped run has already recorded in its
// JSON lines file; returns how many of them failed.
std::size_t SkipRecorded(const BatchOptions& options, BatchInputs& inputs, BatchProgress& progress) {
  if (!options.resume || options.jsonl.empty()) return 0;
  ResumedRecords recorded(options.jsonl);
  std::size_t failed = 0;
  while (recorded.AnyLeft()) {
    auto input = inputs.Next();
    if (!input) throw Failure(options.jsonl + " holds more records than there are pictures");
    if (input->repeat) continue;
    const bool recordedFailure = recorded.Take(input->path);
    failed += recordedFailure;
    progress.Done(recordedFailure);
  }
  return failed;
}

// The output folder, made before the search starts so that the search can
// tell it apart and never measures what an earlier run wrote there.
std::optional<std::filesystem::path> MakeOutputFolder(const BatchOptions& options) {
  if (options.out.empty()) return std::nullopt;
  CreateFolder(options.out);
  return std::filesystem::path(options.out);
}

int Run(const BatchOptions& options, std::istream& in, std::ostream& out, std::ostream& err, bool errIsTerminal) {
  // Every picture takes and gives back the same few hundred kilobytes; handing
  // them back to the system each time, to fault them in again for the next
  // picture, costs more than the road itself.
  mallopt(M_TRIM_THRESHOLD, 16 << 20);
  BatchInputs inputs(options.inputs, in, options.nullSeparated, MakeOutputFolder(options));
  BatchProgress progress(err, errIsTerminal, errIsTerminal ? inputs.CountAhead() : std::nullopt);
  std::size_t failed = SkipRecorded(options, inputs, progress);
  Writer writer(options, out, err, errIsTerminal);

  OrderedWork<Measured> work(inputs, 4 * options.jobs);
  std::vector<std::jthread> workers;
  for (unsigned i = 0; i < options.jobs; ++i) {
    workers.emplace_back([&] {
      std::unique_ptr<Workspace> ws;
      while (auto job = work.Take()) work.Put(job->first, Measure(job->second, options, ws));
    });
  }
  try {
    while (auto measured = work.NextInOrder()) {
      const bool pictureFailed = writer.Write(*measured);
      failed += pictureFailed;
      if (!measured->repeat) progress.Done(pictureFailed);
    }
    writer.Flush();
  } catch (...) {
    work.Stop();
    throw;
  }
  progress.Finish();
  return failed ? 1 : 0;
}

}  // namespace

int RunBatch(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
             bool errIsTerminal) {
  if (std::find(args.begin(), args.end(), "--help") != args.end() ||
      std::find(args.begin(), args.end(), "-h") != args.end()) {
    out << BatchUsage();
    return 0;
  }
  BatchOptions options;
  try {
    options = ParseBatchOptions(args);
  } catch (const UsageError& error) {
    err << "charcell-cli batch: " << error.what() << "\nTry 'charcell-cli batch --help' for more information.\n";
    return 2;
  }
  try {
    return Run(options, in, out, err, errIsTerminal);
  } catch (const OutputFailure& failure) {
    if (failure.closedPipe) return 141;  // as if the broken pipe's signal had ended it
    err << "charcell-cli batch: " << failure.what() << '\n';
    return 1;
  } catch (const std::exception& failure) {
    err << "charcell-cli batch: " << ErrorBoxText(failure.what()) << '\n';
    return 1;
  }
}

}  // namespace charcell
