/*
 * Holds the table of command words and the two passes that use it. ParseRoad looks up every word
 * and checks its argument, giving steps that point into the table; RunStep then carries out one
 * step at a time on the shared state. A step is either a picture command, handed to RunPictureStep
 * by way of AsPictureStep, or a word with a function of its own. A missing picture becomes a
 * warning and the run goes on, while other failures leave as exceptions.
 */
#include "cli/Road.h"

#include "features/FeatureCommands.h"
#include "imaging/ImagingCommands.h"
#include "imaging/Normalisation.h"
#include "pictures/OpenPicture.h"
#include "pictures/SavePicture.h"
#include "platform/Failure.h"

#include <charconv>
#include <filesystem>

namespace charcell {

using RunWord = void (*)(const std::string& argument, ReplayState&, const RoadOutput&);

// Exactly one of picture and run is set in an entry. RunStep calls run without a null check
// whenever picture is empty, so an entry with neither would crash there.
struct CommandWord {
  const char* word;
  const char* argument;  // name of its argument, or nullptr
  const char* help;
  std::optional<PictureCommand> picture;  // a picture step of the road; the other words run
  RunWord run;
};

namespace {

// The window's chain-code box shows its design text until the first walk, and
// the chain-code file saves what the box shows.
constexpr const char* kChainCodeTextBeforeAnyWalk = "Memo3\r\n";

// The whole text must be used up, because from_chars stops quietly at the first character that is
// no digit: "12x" would otherwise pass as 12. So "128" gives 128, while "", "+5", "-1" and "256"
// give nothing.
std::optional<int> ParseThreshold(const std::string& text) {
  int value = 0;
  const auto* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || last != end || value < 0 || value > 255) return std::nullopt;
  return value;
}

void Warn(const RoadOutput& output) {
  if (output.warnings) *output.warnings << kMissingPictureWarning << '\n';
}

void Open(const std::string& file, ReplayState& state, const RoadOutput&) {
  // The open dialog gives full paths, and so do the messages about the file.
  OpenPictureFile(*state.ws, std::filesystem::absolute(file).lexically_normal().string());
}

// Without a picture nothing goes to out, only the warning, so a reader of the output may find no
// "otsu" line.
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

// The text is copied into the state at this moment, so the order of words matters: a save-features
// placed before the first chaincode writes the design text instead of the codes.
void ChainCode(const std::string&, ReplayState& state, const RoadOutput&) {
  EncodeChainCode(*state.ws);
  state.chainCodeText = ChainCodeFileText(*state.ws);
}

void SaveFeatures(const std::string& folder, ReplayState& state, const RoadOutput&) {
  std::error_code error;
  // With an error code passed in, a folder that already exists is no error, and missing parents
  // are created too.
  std::filesystem::create_directories(folder, error);
  if (error) throw CannotCreateFile(folder);
  SaveFeatureFiles(*state.ws, folder, state.chainCodeText);
}

// The kind is a template parameter so that each instance has the plain signature of RunWord and
// fits the table.
template <SavedKind Kind>
void SaveImage(const std::string& file, ReplayState& state, const RoadOutput& output) {
  try {
    SaveResultPicture(*state.ws, file, Kind);
  } catch (const MissingPicture&) {
    Warn(output);
  }
}

// The order here is the order of the help text. A non-null argument makes ParseRoad consume the
// following word, but among picture commands only Binarise has its argument passed on by
// AsPictureStep.
const CommandWord kCommands[] = {
    {"open", "FILE", "open FILE as the open dialog's entry 1 (\"All\") would", {}, Open},
    {"normalise", nullptr, "resample the picture to the 46 x 90 cell (\"圖形標準化\")", PictureCommand::Normalise,
     nullptr},
    {"threshold", "N|otsu", "binarise with threshold N (0 to 255), or with the one Otsu proposes",
     PictureCommand::Binarise, nullptr},
    {"otsu", nullptr, "print the threshold Otsu proposes, as \"otsu N\"", {}, PrintOtsu},
    {"grey", nullptr, "grey levels of the picture (\"灰階化\")", PictureCommand::GreyLevel, nullptr},
    {"negative", nullptr, "the negative (\"反白\")", PictureCommand::Negative, nullptr},
    {"contour", nullptr, "the Laplacian contour (\"擷取輪廓\")", PictureCommand::Contour, nullptr},
    {"highpass", nullptr, "the high-pass filter (\"高通濾波\")", PictureCommand::HighPass, nullptr},
    {"thin", nullptr, "thin the strokes (\"細化法\")", PictureCommand::Thin, nullptr},
    {"features", nullptr, "measure the projections, centre lines and area (\"產生特徵\")", {}, Features},
    {"chaincode", nullptr, "walk the chain code (\"編碼\")", {}, ChainCode},
    {"save-features", "DIR", "write the eight feature files into DIR (created when missing)", {}, SaveFeatures},
    {"save-image", "FILE", "save the second view's picture in its own kind (BMP)", {}, SaveImage<SavedKind::Bitmap>},
    {"save-jpeg", "FILE", "save the second view's picture as a JPEG file", {}, SaveImage<SavedKind::Jpeg>},
};

const CommandWord* FindCommand(const std::string& word) {
  for (const auto& command : kCommands)
    if (word == command.word) return &command;
  return nullptr;
}

}  // namespace

ReplayState::ReplayState(std::unique_ptr<Workspace> workspace)
    : ws(std::move(workspace)), chainCodeText(kChainCodeTextBeforeAnyWalk) {}

std::vector<Step> ParseRoad(const std::vector<std::string>& words) {
  std::vector<Step> steps;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const CommandWord* command = FindCommand(words[i]);
    if (!command) throw UsageError("unknown command: " + words[i]);
    Step step{command, {}};
    if (command->argument) {
      if (i + 1 >= words.size()) throw UsageError(words[i] + " needs " + command->argument);
      // The next word is taken as it stands, even when it is itself a command: "save-image grey"
      // saves to a file named grey.
      step.argument = words[++i];
      // Checked while parsing so that a bad threshold stops the run before any step has changed or
      // written something.
      if (command->picture == PictureCommand::Binarise && step.argument != "otsu" && !ParseThreshold(step.argument))
        throw UsageError("threshold must be a number from 0 to 255 or otsu, not: " + step.argument);
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

// An empty threshold stands for the one Otsu proposes: "threshold otsu" gives Binarise with none,
// "threshold 128" gives Binarise with 128. A malformed number would also come out empty and pass
// for "otsu", so this relies on the check in ParseRoad.
std::optional<PictureStep> AsPictureStep(const Step& step) {
  if (!step.command->picture) return std::nullopt;
  const PictureCommand command = *step.command->picture;
  if (command != PictureCommand::Binarise || step.argument == "otsu") return PictureStep{command, std::nullopt};
  return PictureStep{command, ParseThreshold(step.argument)};
}

void RunStep(const Step& step, ReplayState& state, const RoadOutput& output) {
  const std::optional<PictureStep> picture = AsPictureStep(step);
  if (!picture) {
    step.command->run(step.argument, state, output);
    return;
  }
  const StepReport report = RunPictureStep(*state.ws, *picture);
  if (report.pictureMissing) Warn(output);
  if (report.normalisationMs && output.verbose) *output.verbose << NormalisationTimeText(*report.normalisationMs) << '\n';
}

std::string StepWord(const Step& step) { return step.command->word; }

std::string RoadHelp() {
  std::string help;
  for (const auto& command : kCommands) {
    std::string left = std::string(command.word) + (command.argument ? std::string(" ") + command.argument : "");
    // Pads the left column to 20 characters, yet keeps at least one blank before the help: "otsu"
    // grows from 4 to 20, and a left part of 25 would grow to 26.
    left.resize(std::max<std::size_t>(left.size() + 1, 20), ' ');
    help += "  " + left + command.help + "\n";
  }
  return help;
}

}  // namespace charcell
