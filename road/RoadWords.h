#pragma once

#include "road/PictureStep.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace charcell {

// The road every front end measures with unless told otherwise.
inline constexpr const char* kDefaultRoad = "normalise threshold otsu";

// What a picture command reads and writes, as far as the check that a road
// ends with a black-and-white cell follows it: where it takes what it writes
// (the picture's levels, the picture through a threshold, or a plane), and
// which of the work plane, the filter plane and the second view it writes.
enum class PlaneSource : unsigned char { Picture, BinarisedPicture, WorkPlane, FilterPlane, SecondView };
enum PlanesWritten : unsigned char { kWritesWorkPlane = 1, kWritesFilterPlane = 2, kWritesSecondView = 4 };

struct PlaneFlow {
  PlaneSource reads;
  unsigned char writes;  // PlanesWritten
};

// One picture command's word, as the road text, the replay and the usage
// texts spell it, and the planes it reads and writes.
struct PictureWord {
  const char* word;
  const char* argument;      // the name of its argument, or nullptr
  const char* argumentWord;  // the word its argument may be instead of a number, or nullptr
  const char* help;
  PictureCommand command;
  PlaneFlow flow;
  bool setsProcessedFlag;  // from then on the negative takes the filter plane
  std::optional<PlaneFlow> flowOnceProcessed;  // what it does instead once the flag is set
};

// Every picture word, in the order the usage texts list them.
std::span<const PictureWord> PictureWords();

const PictureWord* FindPictureWord(std::string_view word);

// The step a picture word makes with its argument (empty for a word that
// takes none); throws UsageError for a threshold that is not 0 to 255 or otsu.
PictureStep PictureStepOf(const PictureWord& word, const std::string& argument);

// The picture commands of a road text ("normalise threshold otsu"); throws
// UsageError naming the word that is not one, or an argument that is missing
// or malformed.
std::vector<PictureStep> ParseRoadText(const std::string& text);

// Whether the cell that the features count is black and white at the end of
// the road.
bool RoadEndsBinarised(std::span<const PictureStep> road);

// Unless grey levels are allowed, throws UsageError when the road does not
// leave a black-and-white cell for the features to count; the message names
// the front end's way to allow them (allowGreyOption: "--allow-grey").
void CheckRoadBinarised(std::span<const PictureStep> road, bool allowGrey, std::string_view allowGreyOption);

}  // namespace charcell
