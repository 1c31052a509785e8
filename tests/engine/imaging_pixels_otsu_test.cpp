#include "engine/imaging_pixels_fixtures.h"
#include "imaging/ImagingCommands.h"
#include "imaging/Otsu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <stdexcept>

#include <string>
#include <utility>
#include <vector>

namespace charcell {
namespace {

using testing::Bgr;
using testing::SetPixel;
using testing::Solid;

// A grey picture, width pixels wide, holding each (level, count) in turn, row
// by row; the count of pixels must fill whole rows.
Bitmap GreyLevels(const std::vector<std::pair<int, int>>& levels, int width) {
  int total = 0;
  for (const auto& [level, count] : levels) total += count;
  Bitmap picture(width, total / width);
  int index = 0;
  for (const auto& [level, count] : levels)
    for (int n = 0; n < count; ++n, ++index) SetPixel(picture, index % width, index / width, {level, level, level});
  return picture;
}

TEST(OtsuThreshold, MinimisesThePlainSumOfTheClassVariances) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> levels;
    int width;
    int threshold;
  };
  const Case cases[] = {
      {"two pairs, equal scores from 60 to 179", {{40, 10}, {60, 10}, {180, 10}, {200, 10}}, 8, 60},
      {"two close pairs", {{30, 10}, {31, 10}, {200, 10}, {201, 10}}, 8, 31},
      {"black and white", {{0, 20}, {255, 20}}, 8, 255},
      // 50 to 199 split into two single levels and are replaced; below and
      // above score the same, so the first candidate stays.
      {"two levels", {{50, 20}, {200, 20}}, 8, 0},
      {"one level", {{77, 12}}, 4, 0},
      // Unweighted: 826 below 100 against 2500 from 100; weighting the classes
      // by their pixels would turn this round (757 against 417) and give 100.
      {"the variances are not weighted", {{0, 1}, {100, 1}, {200, 10}}, 4, 0},
      {"nine white pixels in the black cell", {{0, CellWidth * CellHeight - 9}, {255, 9}}, CellWidth, 255},
  };
  for (const auto& c : cases) EXPECT_EQ(OtsuThreshold(GreyLevels(c.levels, c.width)), c.threshold) << c.name;
}

// Every count of white pixels in the black cell is a black-and-white picture:
// all splits but the last are between single levels, so 255 must win.
TEST(OtsuThreshold, AnyBinarisedCellProposes255) {
  for (int white = 1; white < CellWidth * CellHeight; white += 37) {
    const Bitmap cell = GreyLevels({{0, CellWidth * CellHeight - white}, {255, white}}, CellWidth);
    ASSERT_EQ(OtsuThreshold(cell), 255) << white << " white pixels";
  }
}

// The search the plain way: every candidate, every level of each class, all
// 256 x 768 terms, as the reference for the faster search.
int PlainOtsu(const Bitmap& picture) {
  std::array<std::int64_t, 256> counts{};
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) ++counts[picture.ScanLine(y)[3 * x]];
  std::array<float, 256> p{};
  for (int i = 0; i < 256; ++i) p[i] = static_cast<float>(double(counts[i]) / (3.0 * picture.Width() * picture.Height()));
  auto variance = [&](int first, int last) {
    float w = 0, m = 0, s = 0;
    for (int i = first; i <= last; ++i) w = static_cast<float>(double(w) + p[i]);
    if (w == 0) return 0.0f;
    for (int i = first; i <= last; ++i) m = static_cast<float>(m + double(i) * p[i] / double(w));
    for (int i = first; i <= last; ++i) s = static_cast<float>(s + (i - double(m)) * (i - double(m)) * p[i] / double(w));
    return s;
  };
  int best = 0;
  float bestScore = 0;
  for (int t = 0; t < 256; ++t) {
    float score = static_cast<float>(double(variance(0, t)) + variance(t + 1, 255));
    if (score == 0) score = 1.590898e18f;
    if (t == 0 || score < bestScore) best = t, bestScore = score;
  }
  return best;
}

// Both ways of the search's lanes, the AVX registers and the SSE2 pairs
// every x86-64 processor has, are held to the plain search.
TEST(OtsuThreshold, AgreesWithThePlainSearchOnVariedPictures) {
  std::mt19937 random(7);
  for (int round = 0; round < 60; ++round) {
    const int levels = 1 + round % 12 * (round % 3 == 0 ? 20 : 1);
    std::vector<int> palette(levels);
    for (int& level : palette) level = static_cast<int>(random() % 256);
    Bitmap picture(CellWidth, CellHeight);
    for (int y = 0; y < CellHeight; ++y)
      for (int x = 0; x < CellWidth; ++x) {
        const int level = palette[random() % levels];
        SetPixel(picture, x, y, {level, 0, 0});
      }
    const int expected = PlainOtsu(picture);
    for (const VectorLanes lanes : testing::kEveryLanes)
      ASSERT_EQ(OtsuThreshold(picture, lanes), expected) << "round " << round << " by " << testing::AvxLanesName(lanes);
  }
}

// The search scores exactly only the splits that its bounds cannot rule out,
// so the hard pictures are those whose best splits score nearly alike:
// histograms mirrored about a level (equal scores in exact arithmetic, and
// floats that differ in the last bits), smooth hills of many levels with a
// flat bottom, and pictures so large that single pixels weigh little.
TEST(OtsuThreshold, AgreesWithThePlainSearchWhereSplitsScoreNearlyAlike) {
  std::mt19937 random(23);
  for (int round = 0; round < 400; ++round) {
    const int width = round % 5 == 0 ? 400 : CellWidth;
    const int height = round % 5 == 0 ? 300 : CellHeight;
    std::array<double, 256> weight{};
    const int kind = round % 3;
    const int spread = 1 + static_cast<int>(random() % 60);
    const int centre = 128 + static_cast<int>(random() % 41) - 20;
    for (int level = 0; level < 256; ++level) {
      const int d = std::abs(level - centre);
      if (kind != 2 && d > 100) continue;  // so that every level has its twin
      if (kind == 0) {  // mirrored pairs about the centre
        weight[level] = d <= spread ? 1.0 + static_cast<double>((d * 7919) % 13) : 0.0;
      } else if (kind == 1) {  // a hill between two mirrored ones: two best splits
        weight[level] = std::exp(-std::pow((d - spread) / 4.0, 2)) + 0.7 * std::exp(-d * d / 9.0);
      } else {  // one broad hill over every level
        weight[level] = 1.0 + std::exp(-std::pow(d / (4.0 + spread), 2)) * (1 + random() % 3);
      }
    }
    double total = 0;
    for (double w : weight) total += w;
    Bitmap picture(width, height);
    std::discrete_distribution<int> pick(weight.begin(), weight.end());
    // Mirrored histograms are mirrored exactly: each pixel gets its twin.
    int level = 0;
    for (int index = 0; index < width * height; ++index) {
      level = kind != 2 && index % 2 == 1 ? 2 * centre - level : pick(random);
      SetPixel(picture, index % width, index / width, {level, 0, 0});
    }
    const int expected = PlainOtsu(picture);
    for (const VectorLanes lanes : testing::kEveryLanes)
      ASSERT_EQ(OtsuThreshold(picture, lanes), expected)
          << "round " << round << ", kind " << kind << " by " << testing::AvxLanesName(lanes);
  }
}

TEST(OtsuThreshold, JudgesAColourPictureByItsBlueByteAlone) {
  Bitmap picture = GreyLevels({{40, 10}, {60, 10}, {180, 10}, {200, 10}}, 8);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      std::uint8_t* p = picture.ScanLine(y) + 3 * x;
      p[1] = static_cast<std::uint8_t>(x * 30);
      p[2] = static_cast<std::uint8_t>(255 - y * 40);
    }
  EXPECT_EQ(OtsuThreshold(picture), 60);
}

TEST(OtsuThreshold, RefusesAPictureWithoutPixels) {
  for (const Bitmap& picture : {Bitmap(), Bitmap(0, 5), Bitmap(5, 0)}) {
    try {
      OtsuThreshold(picture);
      ADD_FAILURE() << "a threshold for a picture of " << picture.Width() << " x " << picture.Height();
    } catch (const std::invalid_argument& refusal) {
      EXPECT_EQ(std::string(refusal.what()), "OtsuThreshold: the picture holds no pixel");
    }
  }
}

TEST(ProposeOtsuThreshold, ProposesFromTheSecondPictureAndChangesNothing) {
  auto ws = Workspace::Create();
  ws->Image2 = GreyLevels({{30, 10}, {31, 10}, {200, 10}, {201, 10}}, 8);
  ws->Threshold = 12;

  EXPECT_EQ(ProposeOtsuThreshold(*ws), 31);
  EXPECT_EQ(ws->Threshold, 12);

  ws->Image2 = Bitmap();
  ws->Image1 = Solid(5, 5, {0, 0, 0});  // the second view is what counts
  EXPECT_THROW(ProposeOtsuThreshold(*ws), MissingPicture);
}

}  // namespace
}  // namespace charcell
