#include "platform/Failure.h"
#include "road/RoadWords.h"

#include <gtest/gtest.h>

#include <string>

namespace charcell {
namespace {

const std::string kRemedy = "add threshold N|otsu, or pass --allow-grey to measure it all the same";
const std::string kNeverBinarised = "the road never leaves a black-and-white cell: " + kRemedy;

std::string BrokenAfter(int step, const std::string& word) {
  return "the road never leaves a black-and-white cell: after step " + std::to_string(step) + " (" + word +
         ") the features would count a cell that is not the binarised picture: " + kRemedy;
}

// What the road check says of a road: nothing when it is measured.
std::string Refusal(const std::string& text) {
  const std::vector<PictureStep> road = ParseRoadText(text);
  try {
    CheckRoadBinarised(road, false, "--allow-grey");
    return {};
  } catch (const UsageError& error) {
    return error.what();
  }
}

// Each command's reads and writes, followed through the planes: the work
// plane the features count, the filter plane the negative reads once a
// binarisation or the contour has set the ProcessedFlag, and the second view
// the thinning reads.
TEST(RoadWords, TheRoadEndsBinarisedOnlyWhereTheCountedPlaneCameThroughAThreshold) {
  const std::pair<const char*, std::string> cases[] = {
      {"", kNeverBinarised},
      {"normalise", kNeverBinarised},
      {"thin", kNeverBinarised},
      {"normalise threshold otsu", ""},
      // Every word after a binarisation.
      {"threshold 100 normalise", ""},
      {"threshold 100 threshold 90", ""},
      {"threshold 100 grey", BrokenAfter(2, "grey")},
      {"threshold 100 negative", BrokenAfter(2, "negative")},  // the filter plane was never written
      {"threshold 100 contour", ""},
      {"threshold 100 highpass", ""},
      {"threshold 100 thin", ""},
      // The negative before and after a filter.
      {"negative threshold 100", ""},
      {"threshold 100 contour negative", ""},
      {"threshold 100 highpass negative", ""},
      {"threshold 100 contour grey negative", ""},  // the filter plane still holds the binarised cell
      {"contour threshold 100 negative", BrokenAfter(3, "negative")},
      {"grey highpass threshold 100 negative", BrokenAfter(4, "negative")},
      {"normalise contour negative", kNeverBinarised},
      {"negative thin", kNeverBinarised},  // before any filter it writes only the second view
      // The thinning reads the second view, which the normalisation and the filters write.
      {"threshold 100 normalise thin", BrokenAfter(3, "thin")},
      {"threshold 100 contour thin", ""},
      {"threshold 100 normalise contour thin", ""},  // the filters show the cell they filter
      {"threshold 100 normalise highpass thin", ""},
      {"threshold 100 grey contour thin", BrokenAfter(2, "grey")},
      {"threshold 100 grey threshold 90 negative", BrokenAfter(4, "negative")},  // the last break is named
      {"normalise threshold 100 contour threshold 90 grey thin", BrokenAfter(5, "grey")},
      {"threshold 100 grey thin threshold 5 contour thin", ""},
  };
  for (const auto& [text, refusal] : cases) {
    EXPECT_EQ(Refusal(text), refusal) << text;
    const std::vector<PictureStep> road = ParseRoadText(text);
    EXPECT_EQ(RoadEndsBinarised(road), refusal.empty()) << text;
    EXPECT_NO_THROW(CheckRoadBinarised(road, true, "--allow-grey")) << text;
  }
}

TEST(RoadWords, AFrontEndsOwnWayToAllowGreyIsNamed) {
  try {
    CheckRoadBinarised(ParseRoadText("normalise"), false, "allow_grey=True");
    FAIL() << "a grey road was let through";
  } catch (const UsageError& error) {
    EXPECT_EQ(std::string(error.what()),
              "the road never leaves a black-and-white cell: add threshold N|otsu, or pass allow_grey=True to "
              "measure it all the same");
  }
}

TEST(RoadWords, ARoadTextIsReadWordByWord) {
  const std::vector<PictureStep> road = ParseRoadText("  normalise\tthreshold 255 threshold otsu thin ");
  ASSERT_EQ(road.size(), 4u);
  EXPECT_EQ(road[0].command, PictureCommand::Normalise);
  EXPECT_EQ(road[1].command, PictureCommand::Binarise);
  EXPECT_EQ(road[1].threshold, 255);
  EXPECT_EQ(road[2].command, PictureCommand::Binarise);
  EXPECT_EQ(road[2].threshold, std::nullopt);
  EXPECT_EQ(road[3].command, PictureCommand::Thin);

  const std::pair<const char*, const char*> refused[] = {
      {"normalise features", "the road takes only picture commands, not: features"},
      {"normalise threshold", "threshold needs N|otsu"},
      {"threshold 256", "threshold must be a number from 0 to 255 or otsu, not: 256"},
      {"threshold -1", "threshold must be a number from 0 to 255 or otsu, not: -1"},
      {"threshold 12x", "threshold must be a number from 0 to 255 or otsu, not: 12x"},
      {"threshold Otsu", "threshold must be a number from 0 to 255 or otsu, not: Otsu"},
  };
  for (const auto& [text, message] : refused) {
    try {
      ParseRoadText(text);
      ADD_FAILURE() << text << " was read";
    } catch (const UsageError& error) {
      EXPECT_EQ(std::string(error.what()), message) << text;
    }
  }
}

}  // namespace
}  // namespace charcell
