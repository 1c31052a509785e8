#include "cli/BatchOptions.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <sstream>
#include <optional>
#include <thread>

namespace charcell {
namespace {

constexpr const char* kDefaultRoad = "normalise threshold otsu";

// Each worker may hold a picture at the decoders' pixel limit (about 100 MB);
// more workers than this buy no speed and only risk the machine's memory.
constexpr unsigned kMaxJobs = 64;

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
bool EndsBinarised(const std::vector<PictureStep>& road) {
  bool binarised = false;
  for (const auto& step : road) {
    switch (step.command) {
      case PictureCommand::Binarise:
      case PictureCommand::Thin:
      case PictureCommand::Contour:
      case PictureCommand::HighPass: binarised = true; break;
      case PictureCommand::GreyLevel: binarised = false; break;
      case PictureCommand::Normalise:
      case PictureCommand::Negative: break;
    }
  }
  return binarised;
}

unsigned ParseJobs(const std::string& text) {
  unsigned jobs = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (error != std::errc() || end != text.data() + text.size() || jobs < 1 || jobs > kMaxJobs)
    throw UsageError("--jobs must be a number from 1 to " + std::to_string(kMaxJobs) + ", not: " + text);
  return jobs;
}

// Two outputs that are one file would write over each other.
bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty() || a == "-" || b == "-") return false;
  const auto canonical = [](const std::string& name) {
    std::error_code error;
    return std::filesystem::weakly_canonical(std::filesystem::absolute(name, error), error);
  };
  return canonical(a) == canonical(b);
}

void CheckOptions(BatchOptions& options) {
  if (options.inputs.empty()) throw UsageError("batch needs at least one INPUT");
  if (options.jsonl.empty() && options.csv.empty() && options.out.empty()) options.jsonl.assign(1, '-');
  CheckRoadBinarised(options.road, options.allowGrey);
  if (options.charts && options.out.empty()) throw UsageError("--charts needs --out");
  if (options.jsonl == "-" && options.csv == "-") throw UsageError("only one of --jsonl and --csv can be -");
  if (SameFile(options.jsonl, options.csv)) throw UsageError("--jsonl and --csv name the same file: " + options.csv);
  if (options.resume) {
    if (!options.csv.empty()) throw UsageError("--resume continues a --jsonl FILE and cannot continue --csv");
    if (options.jsonl == "-") throw UsageError("--resume needs --jsonl FILE or --out DIR, not standard output");
  }
}

}  // namespace

std::vector<PictureStep> ParseBatchRoad(const std::string& text) {
  std::vector<PictureStep> road;
  for (const auto& step : ParseRoad(SplitWords(text))) {
    const std::optional<PictureStep> picture = AsPictureStep(step);
    if (!picture) throw UsageError("--road takes only picture commands, not: " + StepWord(step));
    road.push_back(*picture);
  }
  return road;
}

void CheckRoadBinarised(const std::vector<PictureStep>& road, bool allowGrey) {
  if (!allowGrey && !EndsBinarised(road))
    throw UsageError("the road never leaves a black-and-white cell: add threshold N|otsu (or thin, contour, "
                     "highpass) after any grey, or pass --allow-grey to measure grey levels as black");
}

BatchOptions ParseBatchOptions(const std::vector<std::string>& args) {
  BatchOptions options;
  options.road = ParseBatchRoad(kDefaultRoad);
  options.jobs = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxJobs);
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
    } else if (arg == "-0" || arg == "--null") {
      options.nullSeparated = true;
    } else if (arg == "--resume") {
      options.resume = true;
    } else if (arg == "--jobs") {
      options.jobs = ParseJobs(value(i));
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
      throw UsageError("unknown option: " + arg);
    } else {
      options.inputs.push_back(arg);
    }
  }
  CheckOptions(options);
  return options;
}

std::string BatchUsage() {
  return "usage: charcell-cli batch [options] INPUT...\n"
         "Measures many pictures on every core. INPUT is a picture file, a folder\n"
         "(searched recursively for pictures) or - for a list of paths on standard input\n"
         "(files or folders, one a line).\n"
         "\n"
         "  --road \"WORDS\"   the picture commands between opening and measuring\n"
         "                   (normalise, threshold N|otsu, thin, contour, highpass, grey,\n"
         "                   negative); default \"normalise threshold otsu\"\n"
         "  --jsonl FILE     one JSON object a picture, in input order (- for standard output)\n"
         "  --csv FILE       one CSV row a picture after a header row (- for standard output)\n"
         "  --out DIR        the feature files of each picture in DIR/<its path>/\n"
         "  --charts         with --out, also draw X.bmp and Y.bmp\n"
         "  --jobs N         workers (default: the number of cores; at most 64)\n"
         "  -0, --null       the list on standard input separates its paths with NUL\n"
         "  --resume         continue a run that was stopped: keep the whole records of\n"
         "                   --jsonl FILE and measure the rest; with --out alone, skip\n"
         "                   the pictures whose feature files are all there\n"
         "  --allow-grey     measure even a road that never binarises the cell (only the\n"
         "                   value 0 counts as black, so the counts are rarely meaningful)\n"
         "  -h, --help       this text\n"
         "Without --jsonl, --csv or --out the records go to standard output as JSON lines.\n";
}

}  // namespace charcell
