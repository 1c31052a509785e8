#include "road/RoadWords.h"

#include "platform/Failure.h"

#include <charconv>
#include <sstream>

namespace charcell {
namespace {

const PictureWord kPictureWords[] = {
    {"normalise", nullptr, "resample the picture to the 46 x 90 cell (\"圖形標準化\")", PictureCommand::Normalise},
    {"threshold", "N|otsu", "binarise with threshold N (0 to 255), or with the one Otsu proposes",
     PictureCommand::Binarise},
    {"grey", nullptr, "grey levels of the picture (\"灰階化\")", PictureCommand::GreyLevel},
    {"negative", nullptr, "the negative (\"反白\")", PictureCommand::Negative},
    {"contour", nullptr, "the Laplacian contour (\"擷取輪廓\")", PictureCommand::Contour},
    {"highpass", nullptr, "the high-pass filter (\"高通濾波\")", PictureCommand::HighPass},
    {"thin", nullptr, "thin the strokes (\"細化法\")", PictureCommand::Thin},
};

std::optional<int> ParseThreshold(const std::string& text) {
  int value = 0;
  const auto* end = text.data() + text.size();
  const auto [last, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || last != end || value < 0 || value > 255) return std::nullopt;
  return value;
}

}  // namespace

std::span<const PictureWord> PictureWords() { return kPictureWords; }

const PictureWord* FindPictureWord(std::string_view word) {
  for (const auto& known : kPictureWords)
    if (word == known.word) return &known;
  return nullptr;
}

PictureStep PictureStepOf(const PictureWord& word, const std::string& argument) {
  if (word.command != PictureCommand::Binarise || argument == "otsu") return PictureStep{word.command, std::nullopt};
  const std::optional<int> threshold = ParseThreshold(argument);
  if (!threshold) throw UsageError("threshold must be a number from 0 to 255 or otsu, not: " + argument);
  return PictureStep{word.command, threshold};
}

std::vector<PictureStep> ParseRoadText(const std::string& text) {
  std::istringstream words(text);
  std::vector<PictureStep> road;
  for (std::string word; words >> word;) {
    const PictureWord* known = FindPictureWord(word);
    if (!known) throw UsageError("the road takes only picture commands, not: " + word);
    std::string argument;
    if (known->argument && !(words >> argument)) throw UsageError(word + " needs " + known->argument);
    road.push_back(PictureStepOf(*known, argument));
  }
  return road;
}

// Whether the cell that the features count is black and white at the end of
// the road: the binarisation, the thinning and the two filters leave it so,
// the grey levels undo it. Counted over grey levels, every column measures
// its full height and the records mean nothing.
bool RoadEndsBinarised(std::span<const PictureStep> road) {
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

void CheckRoadBinarised(std::span<const PictureStep> road, bool allowGrey, std::string_view allowGreyOption) {
  if (!allowGrey && !RoadEndsBinarised(road))
    throw UsageError("the road never leaves a black-and-white cell: add threshold N|otsu (or thin, contour, "
                     "highpass) after any grey, or pass " + std::string(allowGreyOption) +
                     " to measure grey levels as black");
}

}  // namespace charcell
