#include "cli/BatchOptions.h"

#include "batch/OutputCheck.h"
#include "batch/Workers.h"
#include "platform/Failure.h"
#include "road/RoadWords.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <filesystem>

namespace charcell {
namespace {

unsigned ParseJobs(const std::string& text) {
  unsigned jobs = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (error != std::errc() || end != text.data() + text.size() || jobs > kMaxJobs)
    throw UsageError("--jobs must be a number from 0 (one a core) to " + std::to_string(kMaxJobs) + ", not: " + text);
  return jobs;
}

void CheckOptions(BatchOptions& options) {
  if (options.inputs.empty()) throw UsageError("batch needs at least one INPUT");
  BatchSettings& settings = options.settings;
  if (options.jsonl.empty() && options.csv.empty() && settings.featureFolder.empty()) options.jsonl.assign(1, '-');
  CheckRoadBinarised(settings.road, options.allowGrey, "--allow-grey");
  if (settings.charts && settings.featureFolder.empty()) throw UsageError("--charts needs --out");
  if (options.jsonl == "-" && options.csv == "-") throw UsageError("only one of --jsonl and --csv can be -");
  std::vector<std::pair<std::string, std::string>> outputs;
  if (!options.jsonl.empty()) outputs.emplace_back("--jsonl", options.jsonl);
  if (!options.csv.empty()) outputs.emplace_back("--csv", options.csv);
  CheckOutputs(outputs, options.inputs);
  // Without records to continue, the feature files tell which pictures were done.
  settings.passOverSaved = settings.resume && options.jsonl.empty();
  if (settings.resume) {
    if (!options.csv.empty()) throw UsageError("--resume continues a --jsonl FILE and cannot continue --csv");
    if (options.jsonl == "-") throw UsageError("--resume needs --jsonl FILE or --out DIR, not standard output");
  }
}

// One name a line, the first naming class 0; the file is small, read whole.
std::vector<std::string> ReadLabelMap(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw UsageError("--label-map cannot read " + file + ": " + std::strerror(errno));
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    names.push_back(line);
  }
  if (names.empty()) throw UsageError("--label-map names no class: " + file);
  return names;
}

}  // namespace

BatchOptions ParseBatchOptions(const std::vector<std::string>& args) {
  BatchOptions options;
  BatchSettings& settings = options.settings;
  settings.road = ParseRoadText(kDefaultRoad);
  auto value = [&](std::size_t& i) -> const std::string& {
    if (i + 1 >= args.size()) throw UsageError(args[i] + " needs a value");
    return args[++i];
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--road") {
      settings.road = ParseRoadText(value(i));
    } else if (arg == "--jsonl") {
      options.jsonl = value(i);
    } else if (arg == "--csv") {
      options.csv = value(i);
    } else if (arg == "--out") {
      settings.featureFolder = value(i);
    } else if (arg == "--charts") {
      settings.charts = true;
    } else if (arg == "--allow-grey") {
      options.allowGrey = true;
    } else if (arg == "-0" || arg == "--null") {
      options.nullSeparated = true;
    } else if (arg == "--label-from-folder") {
      options.labels.fromFolder = true;
    } else if (arg == "--label-map") {
      options.labels.classNames = ReadLabelMap(value(i));
    } else if (arg == "--resume") {
      settings.resume = true;
    } else if (arg == "--jobs") {
      settings.jobs = ParseJobs(value(i));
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
         "Measures many pictures on every core. INPUT is a picture file, a container of\n"
         "samples (.gnt, *-idx3-ubyte[.gz], ETL files as shipped (ETL9G_01), .tar shards:\n"
         "one record a sample, with its index and label), a folder (searched\n"
         "recursively for both) or - for a list of paths on standard input (files or\n"
         "folders, one a line).\n"
         "\n"
         "  --road \"WORDS\"   the picture commands between opening and measuring\n"
         "                   (normalise, threshold N|otsu, thin, contour, highpass, grey,\n"
         "                   negative); default \"normalise threshold otsu\"\n"
         "  --jsonl FILE     one JSON object a picture, in input order (- for standard output)\n"
         "  --csv FILE       one CSV row a picture after a header row (- for standard output)\n"
         "  --out DIR        the feature files of each picture in DIR/<its path>/\n"
         "  --charts         with --out, also draw X.bmp and Y.bmp\n"
         "  --jobs N         workers (default 0: one a core; at most 64)\n"
         "  -0, --null       the list on standard input separates its paths with NUL\n"
         "  --resume         continue a run that was stopped: keep the whole records of\n"
         "                   --jsonl FILE and measure the rest; with --out alone, skip\n"
         "                   the pictures whose feature files are all there\n"
         "  --label-from-folder  a picture file's label is the name of its folder (U+XXXX\n"
         "                   read as that character)\n"
         "  --label-map FILE names of IDX class numbers, one a line, the first for class 0\n"
         "  --allow-grey     measure even a road that never binarises the cell (only the\n"
         "                   value 0 counts as black, so the counts are rarely meaningful)\n"
         "  -h, --help       this text\n"
         "Without --jsonl, --csv or --out the records go to standard output as JSON lines.\n";
}

}  // namespace charcell
