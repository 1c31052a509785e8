#include "cli/Road.h"

#include "features/FeatureCommands.h"
#include "imaging/ImagingCommands.h"
#include "pictures/PictureCommands.h"
#include "platform/Failure.h"

#include <charconv>
#include <filesystem>
#include <functional>

namespace charcell {

struct CommandWord {
  const char* word;
  const char* argument;  // name of its argument, or nullptr
  const char* help;
  std::function<void(const std::string& argument, Workspace&, CliUi&, const RoadOutput&)> run;
};

namespace {

std::optional<int> ParseThreshold(const std::string& text) {
  int value = 0;
  const auto* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || last != end || value < 0 || value > 255) return std::nullopt;
  return value;
}

void Binarise(int threshold, Workspace& ws, CliUi& ui) {
  ws.Form.ScrollBar1Position = threshold;
  BinarisePicture(ws, ui);
}

void Threshold(const std::string& argument, Workspace& ws, CliUi& ui, const RoadOutput&) {
  if (argument != "otsu") {
    Binarise(*ParseThreshold(argument), ws, ui);
    return;
  }
  if (ws.Image2.Picture.Empty()) throw Failure("threshold otsu needs a picture in the second view");
  ProposeOtsuThreshold(ws, ui);
  Binarise(*ParseThreshold(ws.Form.Edit8), ws, ui);
}

void SaveFeatures(const std::string& folder, Workspace& ws, CliUi&, const RoadOutput&) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw CannotCreateFile(folder);
  SaveFeatureFiles(ws, folder);
}

template <void (*Command)(Workspace&, Ui&)>
void Plain(const std::string&, Workspace& ws, CliUi& ui, const RoadOutput&) {
  Command(ws, ui);
}

const CommandWord kCommands[] = {
    {"open", "FILE", "open FILE as the open dialog's entry 1 (\"All\") would",
     [](const std::string& file, Workspace& ws, CliUi& ui, const RoadOutput&) {
       ui.Answer({std::filesystem::absolute(file).lexically_normal().string(), 1});
       OpenPicture(ws, ui);
     }},
    {"normalise", nullptr, "resample the picture to the 46 x 90 cell (\"圖形標準化\")",
     [](const std::string&, Workspace& ws, CliUi& ui, const RoadOutput& output) {
       NormalisePicture(ws, ui);
       if (output.verbose) *output.verbose << ws.Form.Caption << '\n';
     }},
    {"threshold", "N|otsu", "binarise with threshold N (0 to 255), or with the one Otsu proposes", Threshold},
    {"otsu", nullptr, "print the threshold Otsu proposes, as \"otsu N\"",
     [](const std::string&, Workspace& ws, CliUi& ui, const RoadOutput& output) {
       ProposeOtsuThreshold(ws, ui);  // with no picture it warns and proposes nothing
       if (!ws.Image2.Picture.Empty() && output.out) *output.out << "otsu " << ws.Form.Edit8 << '\n';
     }},
    {"grey", nullptr, "grey levels of the picture (\"灰階化\")", Plain<GreyLevelPicture>},
    {"negative", nullptr, "the negative (\"反白\")", Plain<NegativePicture>},
    {"contour", nullptr, "the Laplacian contour (\"擷取輪廓\")", Plain<ContourPicture>},
    {"highpass", nullptr, "the high-pass filter (\"高通濾波\")", Plain<HighPassPicture>},
    {"thin", nullptr, "thin the strokes (\"細化法\")", Plain<ThinPicture>},
    {"features", nullptr, "measure the projections, centre lines and area (\"產生特徵\")",
     Plain<ProjectionFeatures>},
    {"chaincode", nullptr, "walk the chain code (\"編碼\")", Plain<ChainCode>},
    {"save-features", "DIR", "write the eight feature files into DIR (created when missing)", SaveFeatures},
    {"save-image", "FILE", "save the second view's picture in its own kind (BMP)",
     [](const std::string& file, Workspace& ws, CliUi& ui, const RoadOutput&) {
       ui.Answer({file, 1});
       SaveImage2Item(ws, ui);
     }},
    {"save-jpeg", "FILE", "save the second view's picture as a JPEG file",
     [](const std::string& file, Workspace& ws, CliUi& ui, const RoadOutput&) {
       ui.Answer({file, 2});
       SaveImage1Item(ws, ui);
     }},
};

const CommandWord* FindCommand(const std::string& word) {
  for (const auto& command : kCommands)
    if (word == command.word) return &command;
  return nullptr;
}

}  // namespace

std::vector<Step> ParseRoad(const std::vector<std::string>& words) {
  std::vector<Step> steps;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const CommandWord* command = FindCommand(words[i]);
    if (!command) throw UsageError("unknown command: " + words[i]);
    Step step{command, {}};
    if (command->argument) {
      if (i + 1 >= words.size()) throw UsageError(words[i] + " needs " + command->argument);
      step.argument = words[++i];
      if (std::string(command->word) == "threshold" && step.argument != "otsu" &&
          !ParseThreshold(step.argument))
        throw UsageError("threshold must be a number from 0 to 255 or otsu, not: " + step.argument);
    }
    steps.push_back(std::move(step));
  }
  return steps;
}

void RunStep(const Step& step, Workspace& ws, CliUi& ui, const RoadOutput& output) {
  step.command->run(step.argument, ws, ui, output);
}

std::string StepWord(const Step& step) { return step.command->word; }

std::string RoadHelp() {
  std::string help;
  for (const auto& command : kCommands) {
    std::string left = std::string(command.word) + (command.argument ? std::string(" ") + command.argument : "");
    left.resize(std::max<std::size_t>(left.size() + 1, 20), ' ');
    help += "  " + left + command.help + "\n";
  }
  return help;
}

}  // namespace charcell
