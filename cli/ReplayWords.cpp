#include "cli/ReplayWords.h"

#include "cli/Replay.h"
#include "features/FeatureCommands.h"
#include "imaging/ImagingCommands.h"
#include "imaging/Normalisation.h"
#include "pictures/OpenPicture.h"
#include "pictures/SavePicture.h"
#include "platform/NearestWord.h"

#include <algorithm>
#include <filesystem>

namespace charcell {

using RunWord = void (*)(const std::string& argument, ReplayState&, const RoadOutput&);

// A word of the replay's own, which runs a command that is no picture step.
struct CommandWord {
  const char* word;
  const char* argument;  // name of its argument, or nullptr
  const char* help;
  Completes completes;  // what its argument is
  RunWord run;
};

namespace {

// The window's chain-code box shows its design text until the first walk, and
// the chain-code file saves what the box shows.
constexpr const char* kChainCodeTextBeforeAnyWalk = "Memo3\r\n";

void Warn(const RoadOutput& output) {
  if (output.warnings) *output.warnings << kMissingPictureWarning << '\n';
}

void Open(const std::string& file, ReplayState& state, const RoadOutput&) {
  // The open dialog gives full paths, and so do the messages about the file.
  OpenPictureFile(*state.ws, std::filesystem::absolute(file).lexically_normal().string());
}

void PrintOtsu(const std::string&, ReplayState& state, const RoadOutput& output) {
  try {
    const int threshold = ProposeOtsuThreshold(*state.ws);
    if (output.out) *output.out << "otsu " << threshold << '\n';
  } catch (const MissingPicture&) {
    Warn(output);
  }
}

void Features(const std::string&, ReplayState& state, const RoadOutput& output) {
  if (MeasureProjections(*state.ws).check == PictureCheck::Missing) Warn(output);
}

void ChainCode(const std::string&, ReplayState& state, const RoadOutput&) {
  EncodeChainCode(*state.ws);
  state.chainCodeText = ChainCodeFileText(*state.ws);
}

void SaveFeatures(const std::string& folder, ReplayState& state, const RoadOutput&) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw CannotCreateFolder(folder, error.value());
  SaveFeatureFiles(*state.ws, folder, state.chainCodeText);
}

template <SavedKind Kind>
void SaveImage(const std::string& file, ReplayState& state, const RoadOutput& output) {
  try {
    SaveResultPicture(*state.ws, file, Kind);
  } catch (const MissingPicture&) {
    Warn(output);
  }
}

// The replay's own words; the picture commands come from the road's words
// and are listed between "open" and "otsu".
const CommandWord kOpen = {"open", "FILE", "open FILE as the open dialog's entry 1 (\"All\") would",
                           Completes::Files, Open};
const CommandWord kCommands[] = {
    {"otsu", nullptr, "print the threshold Otsu proposes, as \"otsu N\"", Completes::Nothing, PrintOtsu},
    {"features", nullptr, "measure the projections, centre lines and area (\"產生特徵\")", Completes::Nothing,
     Features},
    {"chaincode", nullptr, "walk the chain code (\"編碼\")", Completes::Nothing, ChainCode},
    {"save-features", "DIR", "write the eight feature files into DIR (created when missing)", Completes::Folders,
     SaveFeatures},
    {"save-image", "FILE", "save the second view's picture in its own kind (BMP)", Completes::Files,
     SaveImage<SavedKind::Bitmap>},
    {"save-jpeg", "FILE", "save the second view's picture as a JPEG file", Completes::Files,
     SaveImage<SavedKind::Jpeg>},
};

ListedWord Listed(const CommandWord& command) {
  return {command.word, command.argument, command.help, command.completes, nullptr};
}

const CommandWord* FindCommand(const std::string& word) {
  if (word == kOpen.word) return &kOpen;
  for (const auto& command : kCommands)
    if (word == command.word) return &command;
  return nullptr;
}

std::string HelpLine(const char* word, const char* argument, const char* help) {
  std::string left = std::string(word) + (argument ? std::string(" ") + argument : "");
  left.resize(std::max<std::size_t>(left.size() + 1, 20), ' ');
  return "  " + left + help + "\n";
}

// A word that is neither a command nor an option: an option given a value it
// does not take, or a slip of the keyboard, answered with the word it was
// most likely meant to be.
[[noreturn]] void RefuseUnknown(const std::string& word) {
  const std::vector<std::string> options = ReplayOptionNames();
  const std::string name = word.substr(0, word.find('='));
  if (name.size() < word.size() && std::find(options.begin(), options.end(), name) != options.end())
    throw UsageError(name + " takes no value");
  std::vector<std::string> known = options;
  for (const auto& listed : ReplayWordList()) known.emplace_back(listed.word);
  throw UsageError("unknown command: " + word + DidYouMean(word, known));
}

}  // namespace

ReplayState::ReplayState(std::unique_ptr<Workspace> workspace)
    : ws(std::move(workspace)), chainCodeText(kChainCodeTextBeforeAnyWalk) {}

std::vector<Step> ParseReplay(const std::vector<std::string>& words) {
  std::vector<Step> steps;
  for (std::size_t i = 0; i < words.size(); ++i) {
    Step step{FindPictureWord(words[i]), FindCommand(words[i]), {}};
    if (!step.picture && !step.command) RefuseUnknown(words[i]);
    const char* argument = step.picture ? step.picture->argument : step.command->argument;
    if (argument) {
      if (i + 1 >= words.size()) throw UsageError(words[i] + " needs " + argument);
      step.argument = words[++i];
      if (step.picture) PictureStepOf(*step.picture, step.argument);  // a malformed threshold is a usage error
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

void RunStep(const Step& step, ReplayState& state, const RoadOutput& output) {
  if (!step.picture) {
    step.command->run(step.argument, state, output);
    return;
  }
  const StepReport report = RunPictureStep(*state.ws, PictureStepOf(*step.picture, step.argument));
  if (report.pictureMissing) Warn(output);
  if (report.normalisationMs && output.verbose) *output.verbose << NormalisationTimeText(*report.normalisationMs) << '\n';
}

std::string StepWord(const Step& step) { return step.picture ? step.picture->word : step.command->word; }

std::vector<ListedWord> ReplayWordList() {
  std::vector<ListedWord> words{Listed(kOpen)};
  for (const auto& word : PictureWords())
    words.push_back({word.word, word.argument, word.help, Completes::Nothing, word.argumentWord});
  for (const auto& command : kCommands) words.push_back(Listed(command));
  return words;
}

std::string ReplayHelp() {
  std::string help;
  for (const auto& word : ReplayWordList()) help += HelpLine(word.word, word.argument, word.help);
  return help;
}

}  // namespace charcell
