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

namespace {

// Where what a plane or the second view holds came from.
enum class Source {
  Nothing,   // never written since opening: zeros, or a constant of them
  Picture,   // the picture's levels, never binarised
  Binarised  // the picture through a binarisation
};

// What the features will count at the end of the road, followed step by step
// through what each command reads and writes; and the step (its index) that
// last took the counted plane away from the binarised picture.
struct RoadFlow {
  Source workPlane = Source::Nothing;
  std::optional<std::size_t> brokenBy;
};

RoadFlow FollowRoad(std::span<const PictureStep> road) {
  Source work = Source::Nothing, filter = Source::Nothing, secondView = Source::Picture;
  bool filtered = false;  // ProcessedFlag: the negative reads the filter plane
  RoadFlow flow;
  for (std::size_t i = 0; i < road.size(); ++i) {
    const bool wasBinarised = work == Source::Binarised;
    switch (road[i].command) {
      case PictureCommand::Normalise:
        secondView = Source::Picture;
        break;
      case PictureCommand::Binarise:  // always from the colour planes
        work = secondView = Source::Binarised;
        filtered = true;
        break;
      case PictureCommand::GreyLevel:
        work = secondView = Source::Picture;
        break;
      case PictureCommand::Negative:
        if (filtered) {
          work = secondView = filter;
        } else {
          secondView = Source::Picture;
        }
        break;
      case PictureCommand::Contour:
        filtered = true;
        [[fallthrough]];
      case PictureCommand::HighPass:
        filter = work;
        secondView = work;
        break;
      case PictureCommand::Thin:  // thins the second view's picture into WorkPlane
        work = secondView;
        break;
    }
    if (wasBinarised && work != Source::Binarised) flow.brokenBy = i;
  }
  flow.workPlane = work;
  return flow;
}

}  // namespace

bool RoadEndsBinarised(std::span<const PictureStep> road) {
  return FollowRoad(road).workPlane == Source::Binarised;
}

void CheckRoadBinarised(std::span<const PictureStep> road, bool allowGrey, std::string_view allowGreyOption) {
  const RoadFlow flow = FollowRoad(road);
  if (allowGrey || flow.workPlane == Source::Binarised) return;
  const std::string remedy =
      "add threshold N|otsu, or pass " + std::string(allowGreyOption) + " to measure it all the same";
  if (!flow.brokenBy) throw UsageError("the road never leaves a black-and-white cell: " + remedy);
  const PictureStep& step = road[*flow.brokenBy];
  std::string word;
  for (const auto& known : kPictureWords)
    if (known.command == step.command) word = known.word;
  throw UsageError("the road never leaves a black-and-white cell: after step " + std::to_string(*flow.brokenBy + 1) +
                   " (" + word + ") the features would count a cell that is not the binarised picture: " + remedy);
}

}  // namespace charcell
