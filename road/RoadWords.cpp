#include "road/RoadWords.h"

#include "platform/Failure.h"
#include "platform/NearestWord.h"

#include <charconv>
#include <sstream>
#include <stdexcept>

namespace charcell {
namespace {

// Binarise reads the colour planes, never a filtered plane, and writes its
// cell into the work plane, which the features count. The negative inverts
// the colour planes into the second view alone until a binarisation or the
// contour sets the ProcessedFlag; from then on it inverts the filter plane
// into the work plane too. Thin thins the second view's picture into the
// work plane.
const PictureWord kPictureWords[] = {
    {"normalise", nullptr, nullptr, "resample the picture to the 46 x 90 cell (\"圖形標準化\")",
     PictureCommand::Normalise, {PlaneSource::Picture, kWritesSecondView}, false, {}},
    {"threshold", "N|otsu", "otsu", "binarise with threshold N (0 to 255), or with the one Otsu proposes",
     PictureCommand::Binarise, {PlaneSource::BinarisedPicture, kWritesWorkPlane | kWritesSecondView}, true, {}},
    {"grey", nullptr, nullptr, "grey levels of the picture (\"灰階化\")", PictureCommand::GreyLevel,
     {PlaneSource::Picture, kWritesWorkPlane | kWritesSecondView}, false, {}},
    {"negative", nullptr, nullptr, "the negative (\"反白\")", PictureCommand::Negative,
     {PlaneSource::Picture, kWritesSecondView}, false,
     PlaneFlow{PlaneSource::FilterPlane, kWritesWorkPlane | kWritesSecondView}},
    {"contour", nullptr, nullptr, "the Laplacian contour (\"擷取輪廓\")", PictureCommand::Contour,
     {PlaneSource::WorkPlane, kWritesFilterPlane | kWritesSecondView}, true, {}},
    {"highpass", nullptr, nullptr, "the high-pass filter (\"高通濾波\")", PictureCommand::HighPass,
     {PlaneSource::WorkPlane, kWritesFilterPlane | kWritesSecondView}, false, {}},
    {"thin", nullptr, nullptr, "thin the strokes (\"細化法\")", PictureCommand::Thin,
     {PlaneSource::SecondView, kWritesWorkPlane}, false, {}},
};

const PictureWord& WordOf(PictureCommand command) {
  for (const auto& known : kPictureWords)
    if (known.command == command) return known;
  throw std::logic_error("a picture command without a word");
}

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
  if (word.command != PictureCommand::Binarise || argument == word.argumentWord)
    return PictureStep{word.command, std::nullopt};
  const std::optional<int> threshold = ParseThreshold(argument);
  if (!threshold) throw UsageError("threshold must be a number from 0 to 255 or otsu, not: " + argument);
  return PictureStep{word.command, threshold};
}

std::vector<PictureStep> ParseRoadText(const std::string& text) {
  std::istringstream words(text);
  std::vector<PictureStep> road;
  for (std::string word; words >> word;) {
    const PictureWord* known = FindPictureWord(word);
    if (!known) {
      std::vector<std::string> words;
      for (const auto& picture : kPictureWords) words.emplace_back(picture.word);
      throw UsageError("the road takes only picture commands, not: " + word + DidYouMean(word, words));
    }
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

// What the work plane, the filter plane and the second view hold.
struct Planes {
  Source work = Source::Nothing;
  Source filter = Source::Nothing;
  Source secondView = Source::Picture;

  Source Read(PlaneSource source) const {
    switch (source) {
      case PlaneSource::Picture: return Source::Picture;
      case PlaneSource::BinarisedPicture: return Source::Binarised;
      case PlaneSource::WorkPlane: return work;
      case PlaneSource::FilterPlane: return filter;
      case PlaneSource::SecondView: return secondView;
    }
    return Source::Nothing;
  }

  void Write(unsigned char written, Source source) {
    if (written & kWritesWorkPlane) work = source;
    if (written & kWritesFilterPlane) filter = source;
    if (written & kWritesSecondView) secondView = source;
  }
};

RoadFlow FollowRoad(std::span<const PictureStep> road) {
  Planes planes;
  bool processed = false;
  RoadFlow flow;
  for (std::size_t i = 0; i < road.size(); ++i) {
    const PictureWord& word = WordOf(road[i].command);
    const PlaneFlow& step = processed && word.flowOnceProcessed ? *word.flowOnceProcessed : word.flow;
    const bool wasBinarised = planes.work == Source::Binarised;
    planes.Write(step.writes, planes.Read(step.reads));
    processed = processed || word.setsProcessedFlag;
    if (wasBinarised && planes.work != Source::Binarised) flow.brokenBy = i;
  }
  flow.workPlane = planes.work;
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
  const std::string word = WordOf(road[*flow.brokenBy].command).word;
  throw UsageError("the road never leaves a black-and-white cell: after step " + std::to_string(*flow.brokenBy + 1) +
                   " (" + word + ") the features would count a cell that is not the binarised picture: " + remedy);
}

}  // namespace charcell
