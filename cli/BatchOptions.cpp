/*
 * Turns a batch command line into checked options and writes its usage, both from the one table
 * kBatchOptions, so that an entry there is parsed, listed and suggested for a mistyped option
 * alike. ParseBatchOptions first lets the entry of each option it meets store its value, then
 * CheckOptions settles what depends on several options together, such as where the records go by
 * default. Mistakes these functions find themselves leave as UsageError. AsksForBatchUsage works
 * on the raw words and needs no parse before it.
 */
#include "cli/BatchOptions.h"

#include "batch/FeatureRequest.h"
#include "batch/LabelMap.h"
#include "batch/OutputCheck.h"
#include "batch/Workers.h"
#include "platform/Failure.h"
#include "platform/NearestWord.h"
#include "road/RoadWords.h"

#include <charconv>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace charcell {
namespace {

// The whole text must be the number: from_chars takes no leading space or plus, and no minus for
// an unsigned, so " 4", "+4", "-1" and the empty text fail at once, while "4x" is caught because
// the end stops at the x. A number too large for unsigned comes back as an error too.
unsigned ParseJobs(const std::string& text) {
  unsigned jobs = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), jobs);
  if (error != std::errc() || end != text.data() + text.size() || jobs > kMaxJobs)
    throw UsageError("--jobs must be a number from 0 (one a core) to " + std::to_string(kMaxJobs) + ", not: " + text);
  return jobs;
}

// The features asked for, checked as every front end checks them; the
// normalisation and size are checked whatever the kind, and used only by a
// kind that reads the gradient.
std::optional<GradientRequest> GradientAsked(const BatchOptions& options) {
  // Stands when --size is not given. Only the form is checked here: from_chars reads a minus for
  // an int, so "-5" passes on to FeatureRequestOf as a number.
  int size = kDefaultSquareSize;
  if (options.size) {
    const std::string& text = *options.size;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
      throw UsageError("--size must be a whole number, not: " + text);
  }
  try {
    // The first entry of SquareNormalisationNames is the default here, and UsageLines also prints
    // the first word as the default, so reordering that table changes both.
    return FeatureRequestOf(options.features.value_or(std::string(DefaultFeatureKind().name)),
                            options.normalise.value_or(std::string(SquareNormalisationNames().front().name)), size)
        .gradient;
  } catch (const std::invalid_argument& bad) {
    throw UsageError(bad.what());
  }
}

// Keeps the table's order. UsageLines calls the first word the default, so FeatureKinds must begin
// with the kind that DefaultFeatureKind gives.
std::vector<std::string> FeatureKindWords() {
  std::vector<std::string> words;
  for (const FeatureKind& kind : FeatureKinds()) words.emplace_back(kind.name);
  return words;
}

std::vector<std::string> NormalisationWords() {
  std::vector<std::string> words;
  for (const SquareNormalisationName& named : SquareNormalisationNames()) words.emplace_back(named.name);
  return words;
}

std::string SizeNote() {
  return "(" + std::to_string(kSmallestSquare) + " to " + std::to_string(kLargestSquare) + "; default " +
         std::to_string(kDefaultSquareSize) + ")";
}

// Why --resume cannot continue what these outputs write, if it cannot.
std::optional<std::string> ResumeRefusal(const BatchOptions& options) {
  // Tested first, so --csv is refused even beside a --jsonl FILE that could be continued by
  // itself.
  if (!options.csv.empty()) return "--resume continues a --jsonl FILE and cannot continue --csv";
  if (options.jsonl == "-") return "--resume needs --jsonl FILE or --out DIR, not standard output";
  return std::nullopt;
}

void CheckOptions(BatchOptions& options) {
  if (options.inputs.empty()) throw UsageError("batch needs at least one INPUT");
  BatchSettings& settings = options.settings;
  // Has to come before the resume checks below: "--resume a.png" alone gets "-" here and is then
  // refused, where an empty jsonl would pass for a run that writes feature files only.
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
  if (settings.resume)
    if (const auto refusal = ResumeRefusal(options)) throw UsageError(*refusal);
  // Left empty when the kind asked for does not read the gradient.
  settings.gradient = GradientAsked(options);
}

// The usage's option lines: the help starts in this column, and a road's
// words are wrapped to lines of at most this width.
constexpr std::size_t kHelpColumn = 19;
constexpr std::size_t kRoadLineWidth = 79;

// The order is that of the usage. A null apply marks the option that asks for the usage, so
// another entry without one would be taken for help. Most setters assign, so a repeated option
// keeps its last value. --features, --normalise and --size only store their text, which lets them
// come in any order before GradientAsked reads them together.
const BatchOption kBatchOptions[] = {
    {"--road", nullptr, "\"WORDS\"", "the picture commands between opening and measuring", Completes::Road,
     [](BatchOptions& options, const std::string& road) { options.settings.road = ParseRoadText(road); }},
    {"--jsonl", nullptr, "FILE", "one JSON object a picture, in input order (- for standard output)",
     Completes::Files, [](BatchOptions& options, const std::string& file) { options.jsonl = file; }},
    {"--csv", nullptr, "FILE", "one CSV row a picture after a header row (- for standard output)", Completes::Files,
     [](BatchOptions& options, const std::string& file) { options.csv = file; }},
    {"--out", nullptr, "DIR", "the feature files of each picture in DIR/<its path>/", Completes::Folders,
     [](BatchOptions& options, const std::string& folder) { options.settings.featureFolder = folder; }},
    {"--charts", nullptr, nullptr, "with --out, also draw X.bmp and Y.bmp", Completes::Nothing,
     [](BatchOptions& options, const std::string&) { options.settings.charts = true; }},
    {"--jobs", nullptr, "N", "workers (default 0: one a core; at most 64)", Completes::Nothing,
     [](BatchOptions& options, const std::string& jobs) { options.settings.jobs = ParseJobs(jobs); }},
    {"--null", "-0", nullptr, "the list on standard input separates its paths with NUL", Completes::Nothing,
     [](BatchOptions& options, const std::string&) { options.nullSeparated = true; }},
    {"--resume", nullptr, nullptr,
     "continue a run that was stopped: keep the whole records of\n"
     "--jsonl FILE and measure the rest; with --out alone, skip\n"
     "the pictures whose feature files are all there",
     Completes::Nothing, [](BatchOptions& options, const std::string&) { options.settings.resume = true; }},
    {"--label-from-folder", nullptr, nullptr,
     "a picture file's label is the name of its folder (U+XXXX\n"
     "read as that character)",
     Completes::Nothing, [](BatchOptions& options, const std::string&) { options.labels.fromFolder = true; }},
    {"--label-map", nullptr, "FILE", "names of IDX class numbers, one a line, the first for class 0",
     Completes::Files,
     [](BatchOptions& options, const std::string& file) { options.labels.classNames = ReadLabelMap(file); }},
    {"--allow-grey", nullptr, nullptr,
     "measure even a road that never binarises the cell (only the\n"
     "value 0 counts as black, so the counts are rarely meaningful)",
     Completes::Nothing, [](BatchOptions& options, const std::string&) { options.allowGrey = true; }},
    {"--features", nullptr, "KIND",
     "what each record measures: the design's counts, and for a kind\n"
     "with the gradient, the gradient feature of a normalised square",
     Completes::Choices, [](BatchOptions& options, const std::string& kind) { options.features = kind; },
     FeatureKindWords},
    {"--normalise", nullptr, "HOW", "how the gradient's square is normalised", Completes::Choices,
     [](BatchOptions& options, const std::string& how) { options.normalise = how; }, NormalisationWords},
    {"--size", nullptr, "L", "the side of the gradient's square, in pixels", Completes::Nothing,
     [](BatchOptions& options, const std::string& size) { options.size = size; }, nullptr, SizeNote},
    {"--help", "-h", nullptr, "this text", Completes::Nothing, nullptr},
};

// Compares whole words, without abbreviations. The pointer leads into the static table and stays
// valid; null means an input or an unknown option.
const BatchOption* FindOption(const std::string& arg) {
  for (const auto& option : kBatchOptions)
    if (arg == option.name || (option.alias && arg == option.alias)) return &option;
  return nullptr;
}

// Every option's spellings, for the one a mistyped option was meant to be.
std::vector<std::string> OptionNames() {
  std::vector<std::string> names;
  for (const auto& option : kBatchOptions) {
    names.emplace_back(option.name);
    if (option.alias) names.emplace_back(option.alias);
  }
  return names;
}

// Adds the words after the text, each after a space or, where it would run
// past the width, at the help column of a new line.
void AppendWrapped(std::string& text, const std::vector<std::string>& words) {
  for (const auto& word : words) {
    const std::size_t lastBreak = text.rfind('\n');
    // Counts from after the last line feed. With 70 characters on the line, a word of 8 makes 70 +
    // 1 + 8 = 79 and stays; one of 9 makes 80 and moves to a new line.
    const std::size_t lineLength = lastBreak == std::string::npos ? text.size() : text.size() - lastBreak - 1;
    text += lineLength + 1 + word.size() > kRoadLineWidth ? '\n' + std::string(kHelpColumn, ' ') : " ";
    text += word;
  }
}

// The road's words and the default road, as the usage lists them after
// --road's help: each word with its argument is one piece, never broken.
std::vector<std::string> RoadWordsAndDefault() {
  std::vector<std::string> words;
  for (const auto& word : PictureWords())
    words.push_back(std::string(words.empty() ? "(" : "") + word.word +
                    (word.argument ? std::string(" ") + word.argument : "") + ",");
  // The last word's comma becomes the closing bracket, so two words a and b read "(a, b);".
  // PictureWords must hold at least one word, since back() needs an element.
  words.back().back() = ')';
  words.back() += ';';
  words.push_back("default");
  words.push_back('"' + std::string(kDefaultRoad) + '"');
  return words;
}

// The two spaces of indent count towards the help column: "--csv FILE" has 10 characters and is
// padded to 17, so its help starts in column 19. "--label-from-folder" has 19 and grows to 21, so
// its help starts further right.
std::string UsageLines(const BatchOption& option) {
  std::string left = std::string(option.alias ? std::string(option.alias) + ", " : "") + option.name +
                     (option.value ? std::string(" ") + option.value : "");
  // Padded to the help column, or two spaces before the help where it reaches it.
  left.resize(left.size() < kHelpColumn - 2 ? kHelpColumn - 2 : left.size() + 2, ' ');
  std::string text = "  " + left + option.help;
  // Indents the later lines of a help text. This must be done before the additions below, which
  // bring their own indent after each line feed and would otherwise be indented twice.
  for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
    text.insert(at + 1, kHelpColumn, ' ');
  if (option.completes == Completes::Road) AppendWrapped(text, RoadWordsAndDefault());
  if (option.choices) {
    const std::vector<std::string> words = option.choices();
    std::string listed;
    // Words a and b give "(a|b", which the next line closes as "(a|b; default a)".
    for (const auto& word : words) listed += (listed.empty() ? "(" : "|") + word;
    text += '\n' + std::string(kHelpColumn, ' ') + listed + "; default " + words.front() + ")";
  }
  if (option.valueNote) text += '\n' + std::string(kHelpColumn, ' ') + option.valueNote();
  return text + '\n';
}

}  // namespace

std::span<const BatchOption> BatchOptionList() { return kBatchOptions; }

// Needs options that went through CheckOptions: only there does a run without outputs get its "-",
// which makes the answer no.
bool CanResume(const BatchOptions& options) { return !ResumeRefusal(options); }

bool AsksForBatchUsage(const std::vector<std::string>& args) {
  for (const auto& arg : args) {
    const BatchOption* option = FindOption(arg);
    // Words are compared whole, so "--jobs --help" asks for the usage but "--help=x" does not.
    if (option && !option->apply) return true;
  }
  return false;
}

BatchOptions ParseBatchOptions(const std::vector<std::string>& args) {
  BatchOptions options;
  // Set before the loop so that a --road among the words replaces it.
  options.settings.road = ParseRoadText(kDefaultRoad);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // --name=value, as GNU's tools take it, for a long option; "--name=" is an
    // empty value, as "--name ''" is.
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string::npos;
    // Without an equals sign, substr up to npos takes the whole word. Short options are not split,
    // so "-0=x" is looked up as it stands and found unknown.
    const std::string name = arg.substr(0, equals);
    const BatchOption* option = FindOption(name);
    if (!option) {
      // A lone "-" has size 1 and goes on as an input, the list on standard input.
      if (arg.size() > 1 && arg[0] == '-')
        throw UsageError("unknown option: " + name + DidYouMean(name, OptionNames()));
      options.inputs.push_back(arg);
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      if (!option->value) throw UsageError(name + " takes no value");
      // Split at the first equals sign only, so "--csv=a=b" names the file "a=b".
      value = arg.substr(equals + 1);
    } else if (option->value) {
      if (i + 1 >= args.size()) throw UsageError(arg + " needs a value");
      // Takes the next word whatever it looks like, even one with dashes, and steps past it so
      // that it is not read as an option or input.
      value = args[++i];
    }
    if (option->apply) option->apply(options, value);
  }
  CheckOptions(options);
  return options;
}

std::string BatchUsage() {
  std::string usage =
      "usage: charcell-cli batch [options] INPUT...\n"
      "Measures many pictures on every core. INPUT is a picture file, a container of\n"
      "samples (.gnt, *-idx3-ubyte[.gz], ETL files as shipped (ETL9G_01), .tar shards:\n"
      "one record a sample, with its index and label), a folder (searched\n"
      "recursively for both) or - for a list of paths on standard input (files or\n"
      "folders, one a line).\n"
      "\n";
  for (const auto& option : kBatchOptions) usage += UsageLines(option);
  return usage + "Without --jsonl, --csv or --out the records go to standard output as JSON lines.\n";
}

}  // namespace charcell
