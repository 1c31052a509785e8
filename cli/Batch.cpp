#include "cli/Batch.h"

#include "cli/BatchInputs.h"
#include "cli/BatchProgress.h"
#include "cli/BatchRecord.h"
#include "cli/Road.h"
#include "features/FeatureCommands.h"
#include "pictures/PictureCommands.h"
#include "platform/Failure.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string_view>
#include <thread>

namespace charcell {
namespace {

constexpr const char* kDefaultRoad = "normalise threshold otsu";

struct BatchOptions {
  std::vector<Step> road;
  std::string jsonl;  // a file, "-" for standard output, or empty
  std::string csv;
  std::string out;
  bool charts = false;
  bool allowGrey = false;
  unsigned jobs = 0;
  std::vector<std::string> inputs;
};

std::vector<std::string> SplitWords(const std::string& text) {
  std::istringstream words(text);
  std::vector<std::string> result;
  for (std::string word; words >> word;) result.push_back(word);
  return result;
}

// Whether the cell that the features count is black and white at the end of
// the road: the binarisation, the thinning and the two filters leave it so,
// the grey levels undo it. Counted over grey levels, every column measures
// its full height and the records mean nothing.
bool EndsBinarised(const std::vector<Step>& road) {
  bool binarised = false;
  for (const auto& step : road) {
    const std::string word = StepWord(step);
    if (word == "threshold" || word == "thin" || word == "contour" || word == "highpass") binarised = true;
    if (word == "grey") binarised = false;
  }
  return binarised;
}

std::vector<Step> ParseBatchRoad(const std::string& text) {
  static constexpr std::string_view kPictureWords[] = {"normalise", "threshold", "thin",    "contour",
                                                       "highpass",  "grey",      "negative"};
  std::vector<Step> road = ParseRoad(SplitWords(text));
  for (const auto& step : road) {
    const std::string word = StepWord(step);
    if (std::find(std::begin(kPictureWords), std::end(kPictureWords), word) == std::end(kPictureWords))
      throw UsageError("--road takes only picture commands, not: " + word);
  }
  return road;
}

BatchOptions ParseBatchOptions(const std::vector<std::string>& args) {
  BatchOptions options;
  options.road = ParseBatchRoad(kDefaultRoad);
  options.jobs = std::max(1u, std::thread::hardware_concurrency());
  auto value = [&](std::size_t& i) -> const std::string& {
    if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
    return args[++i];
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--road") {
      options.road = ParseBatchRoad(value(i));
    } else if (arg == "--jsonl") {
      options.jsonl = value(i);
    } else if (arg == "--csv") {
      options.csv = value(i);
    } else if (arg == "--out") {
      options.out = value(i);
    } else if (arg == "--charts") {
      options.charts = true;
    } else if (arg == "--allow-grey") {
      options.allowGrey = true;
    } else if (arg == "--jobs") {
      const std::string& text = value(i);
      unsigned jobs = 0;
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
      if (error != std::errc() || end != text.data() + text.size() || jobs < 1 || jobs > 256)
        throw UsageError("--jobs must be a number from 1 to 256, not: " + text);
      options.jobs = jobs;
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      throw UsageError("unknown option: " + arg);
    } else {
      options.inputs.push_back(arg);
    }
  }
  if (options.inputs.empty()) throw UsageError("batch needs at least one INPUT");
  if (options.jsonl.empty() && options.csv.empty() && options.out.empty()) options.jsonl.assign(1, '-');
  if (!options.allowGrey && !EndsBinarised(options.road))
    throw UsageError("the road never leaves a black-and-white cell: add threshold N|otsu (or thin, contour, "
                     "highpass) after any grey, or pass --allow-grey to measure grey levels as black");
  if (options.charts && options.out.empty()) throw UsageError("--charts needs --out");
  if (options.jsonl == "-" && options.csv == "-") throw UsageError("only one of --jsonl and --csv can be -");
  return options;
}

// A picture on its way from a worker to the writer.
struct Measured {
  BatchRecord record;
  std::string name;
  std::unique_ptr<Workspace> ws;  // kept only when feature files are written
};

Measured Measure(const InputPicture& input, const BatchOptions& options) {
  Measured measured;
  measured.record.path = input.path;
  measured.name = input.name.empty() ? "_" : input.name;
  auto ws = Workspace::Create();
  CliUi ui(nullptr);
  const RoadOutput quiet{nullptr, nullptr};
  try {
    OpenAnyPicture(*ws, input.path);
    measured.record.width = ws->Image1.Picture.Width();
    measured.record.height = ws->Image1.Picture.Height();
    bool binarised = false;
    for (const auto& step : options.road) {
      RunStep(step, *ws, ui, quiet);
      binarised = binarised || StepWord(step) == "threshold";
    }
    ProjectionFeatures(*ws, ui);
    ChainCode(*ws, ui);
    TakeMeasurements(*ws, measured.record);
    if (binarised) measured.record.threshold = ws->Threshold;
    if (!options.out.empty()) measured.ws = std::move(ws);
  } catch (const std::exception& failure) {
    measured.record.error = ErrorBoxText(failure.what());
  }
  return measured;
}

// Hands pictures to the workers in input order and takes their results back
// in that order. At most `window` pictures are between the two at a time, so
// memory stays flat however many pictures go through.
class OrderedWork {
 public:
  OrderedWork(BatchInputs& inputs, std::size_t window) : inputs_(inputs), window_(window) {}

  // Worker side: the next picture and its place, or nothing when all are taken.
  std::optional<std::pair<std::size_t, InputPicture>> Take() {
    std::unique_lock lock(mutex_);
    roomForMore_.wait(lock, [&] { return taken_ - written_ < window_ || exhausted_; });
    if (exhausted_) return std::nullopt;
    auto next = inputs_.Next();
    if (!next) {
      exhausted_ = true;
      roomForMore_.notify_all();
      resultReady_.notify_all();
      return std::nullopt;
    }
    return std::pair{taken_++, std::move(*next)};
  }

  void Put(std::size_t place, Measured measured) {
    std::lock_guard lock(mutex_);
    ready_.emplace(place, std::move(measured));
    resultReady_.notify_all();
  }

  // Writer side: the next result in input order, or nothing at the end.
  std::optional<Measured> NextInOrder() {
    std::unique_lock lock(mutex_);
    resultReady_.wait(lock, [&] { return ready_.count(written_) || (exhausted_ && written_ == taken_); });
    auto found = ready_.find(written_);
    if (found == ready_.end()) return std::nullopt;
    Measured measured = std::move(found->second);
    ready_.erase(found);
    ++written_;
    roomForMore_.notify_all();
    return measured;
  }

 private:
  BatchInputs& inputs_;
  const std::size_t window_;
  std::mutex mutex_;
  std::condition_variable roomForMore_;
  std::condition_variable resultReady_;
  std::size_t taken_ = 0;
  std::size_t written_ = 0;
  bool exhausted_ = false;
  std::map<std::size_t, Measured> ready_;
};

// An output stream that is standard output or a file of our own.
std::ostream* OpenOutput(const std::string& name, std::ostream& standardOutput, std::unique_ptr<std::ofstream>& file) {
  if (name.empty()) return nullptr;
  if (name == "-") return &standardOutput;
  file = std::make_unique<std::ofstream>(name, std::ios::binary | std::ios::trunc);
  if (!*file) throw CannotCreateFile(name);
  return file.get();
}

}  // namespace

std::string BatchUsage() {
  return "usage: charcell-cli batch [options] INPUT...\n"
         "Measures many pictures on every core. INPUT is a picture file, a folder\n"
         "(searched recursively for pictures) or - for a list of paths on standard input.\n"
         "\n"
         "  --road \"WORDS\"   the picture commands between opening and measuring\n"
         "                   (normalise, threshold N|otsu, thin, contour, highpass, grey,\n"
         "                   negative); default \"normalise threshold otsu\"\n"
         "  --jsonl FILE     one JSON object a picture, in input order (- for standard output)\n"
         "  --csv FILE       one CSV row a picture after a header row (- for standard output)\n"
         "  --out DIR        the feature files of each picture in DIR/<name>\n"
         "  --charts         with --out, also draw X.bmp and Y.bmp\n"
         "  --jobs N         workers (default: the number of cores)\n"
         "  --allow-grey     measure even a road that never binarises the cell (only the\n"
         "                   value 0 counts as black, so the counts are rarely meaningful)\n"
         "  -h, --help       this text\n"
         "Without --jsonl, --csv or --out the records go to standard output as JSON lines.\n";
}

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

  std::unique_ptr<std::ofstream> jsonlFile, csvFile;
  std::ostream* jsonl = nullptr;
  std::ostream* csv = nullptr;
  try {
    jsonl = OpenOutput(options.jsonl, out, jsonlFile);
    csv = OpenOutput(options.csv, out, csvFile);
  } catch (const Failure& failure) {
    err << "charcell-cli batch: " << ErrorBoxText(failure.what()) << '\n';
    return 1;
  }
  if (csv) *csv << CsvHeader();

  BatchInputs inputs(options.inputs, in);
  BatchProgress progress(err, errIsTerminal, errIsTerminal ? inputs.CountAhead() : std::nullopt);
  OrderedWork work(inputs, 4 * options.jobs);
  std::vector<std::jthread> workers;
  for (unsigned i = 0; i < options.jobs; ++i) {
    workers.emplace_back([&] {
      while (auto job = work.Take()) work.Put(job->first, Measure(job->second, options));
    });
  }

  std::size_t failed = 0;
  while (auto measured = work.NextInOrder()) {
    BatchRecord& record = measured->record;
    if (record.error.empty() && measured->ws) {
      try {
        const std::filesystem::path folder = std::filesystem::path(options.out) / measured->name;
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) throw CannotCreateFile(folder.string());
        SaveFeatureFiles(*measured->ws, folder, options.charts ? ChartPictures::Draw : ChartPictures::Skip);
      } catch (const std::exception& failure) {
        record.error = ErrorBoxText(failure.what());
      }
    }
    if (!record.error.empty()) {
      ++failed;
      err << (errIsTerminal ? "\r\033[K" : "") << "charcell-cli batch: " << record.path << ": " << record.error
          << '\n';
    }
    if (jsonl) *jsonl << JsonLine(record);
    if (csv) *csv << CsvRow(record);
    progress.Done(!record.error.empty());
  }
  workers.clear();
  if (jsonl) jsonl->flush();
  if (csv) csv->flush();
  progress.Finish();
  if ((jsonlFile && !*jsonlFile) || (csvFile && !*csvFile)) {
    err << "charcell-cli batch: writing the results failed\n";
    return 1;
  }
  return failed ? 1 : 0;
}

}  // namespace charcell
