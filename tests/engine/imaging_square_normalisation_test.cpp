// The ink of a picture and its normalisations into the square the gradient
// feature measures.

#include "imaging/BetweenClassOtsu.h"
#include "imaging/InkPlane.h"
#include "imaging/LineDensityNormalisation.h"
#include "imaging/MomentNormalisation.h"
#include "imaging/PictureGreyLevels.h"
#include "imaging/SquareNormalisation.h"
#include "platform/Bitmap.h"
#include "workspace/Workspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

namespace charcell {
namespace {

GreyLevels Paper(int width, int height, std::uint8_t level = 230) {
  return {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, level)};
}

void Fill(GreyLevels& grey, int left, int top, int right, int bottom, std::uint8_t level = 20) {
  for (int y = std::max(top, 0); y < std::min(bottom, grey.height); ++y)
    for (int x = std::max(left, 0); x < std::min(right, grey.width); ++x)
      grey.levels[static_cast<std::size_t>(y) * grey.width + x] = level;
}

// A character of three strokes drawn at `scale` with its box's corner at
// (left, top), each stroke's sides rounded to pixels.
GreyLevels Character(int width, int height, double left, double top, double scale) {
  GreyLevels grey = Paper(width, height);
  const auto stroke = [&](double x0, double y0, double x1, double y1) {
    Fill(grey, static_cast<int>(std::lround(left + x0 * scale)), static_cast<int>(std::lround(top + y0 * scale)),
         static_cast<int>(std::lround(left + x1 * scale)), static_cast<int>(std::lround(top + y1 * scale)));
  };
  stroke(0, 0, 30, 4);    // top bar
  stroke(13, 0, 17, 40);  // stem
  stroke(0, 36, 30, 40);  // foot
  return grey;
}

double MeanDifference(const FloatPlane& a, const FloatPlane& b) {
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  double sum = 0;
  for (std::size_t i = 0; i < a.values.size(); ++i) sum += std::abs(a.values[i] - b.values[i]);
  return sum / static_cast<double>(a.values.size());
}

double Mass(const FloatPlane& plane) { return std::accumulate(plane.values.begin(), plane.values.end(), 0.0); }

TEST(BetweenClassSplit, SplitsTwoLevelsAboveTheDarkerAndFindsNoInkOnPlainPaper) {
  GreyLevels two = Paper(10, 10);
  Fill(two, 0, 0, 3, 10, 40);
  EXPECT_EQ(BetweenClassSplit(two), 230);  // every t in 41..230 separates them; the largest is kept
  EXPECT_EQ(BetweenClassSplit(Paper(7, 3)), 0);
  EXPECT_EQ(BetweenClassSplit(GreyLevels{}), 0);
  // Weighed by the classes' sizes: a few dark pixels on much paper with a faint
  // smudge split between paper and smudge is worse than between smudge and ink.
  GreyLevels three = Paper(20, 20, 200);
  Fill(three, 0, 0, 20, 4, 150);
  Fill(three, 0, 4, 2, 6, 10);
  const int split = BetweenClassSplit(three);
  EXPECT_GT(split, 150);
  EXPECT_LE(split, 200);
}

TEST(InkOf, IsTheDarknessBelowTheSplitAndPaperZero) {
  const GreyLevels grey{3, 1, {0, 99, 100}};
  const FloatPlane ink = InkOf(grey, 100);
  EXPECT_FLOAT_EQ(ink.At(0, 0), 100.0F / 255);
  EXPECT_FLOAT_EQ(ink.At(1, 0), 1.0F / 255);
  EXPECT_EQ(ink.At(2, 0), 0.0F);
}

TEST(PictureGreyLevels, AGreyPictureAndTheBitmapItStandsForGiveTheSameLevels) {
  GreyLevels grey = Paper(5, 4);
  for (std::size_t i = 0; i < grey.levels.size(); ++i) grey.levels[i] = static_cast<std::uint8_t>(i * 13);
  const GreyLevels fromGrey = PictureGreyLevels(PixelRowsOf(grey));
  const GreyLevels fromBitmap = PictureGreyLevels(PixelRowsOf(BitmapOfGreyLevels(grey)));
  EXPECT_EQ(fromGrey, fromBitmap);
  EXPECT_EQ(fromGrey.width, 5);
  EXPECT_EQ(fromGrey.height, 4);
}

// The moment normalisation undoes where the character stands and how large it
// is drawn.
TEST(MomentNormalised, AShiftedOrScaledCopyGivesTheSameSquare) {
  const FloatPlane centred =
      NormalisedSquare(PixelRowsOf(Character(60, 60, 15, 10, 1.0)), SquareNormalisation::Moment, 64);
  ASSERT_GT(Mass(centred), 100);
  struct Copy {
    const char* what;
    GreyLevels picture;
  };
  for (const Copy& copy : {Copy{"shifted", Character(90, 70, 51, 22, 1.0)},
                           Copy{"twice as large", Character(100, 110, 12, 17, 2.0)},
                           Copy{"four times, off to a corner", Character(300, 260, 150, 90, 4.0)}}) {
    SCOPED_TRACE(copy.what);
    const FloatPlane square = NormalisedSquare(PixelRowsOf(copy.picture), SquareNormalisation::Moment, 64);
    EXPECT_LT(MeanDifference(square, centred), 0.01);
    EXPECT_NEAR(Mass(square), Mass(centred), 0.05 * Mass(centred));
  }
}

TEST(MomentNormalised, PutsTheCentroidAtTheCentreAndTheLongerExtentAcross) {
  GreyLevels tall = Paper(80, 120);
  Fill(tall, 10, 5, 30, 105);
  const FloatPlane square = NormalisedSquare(PixelRowsOf(tall), SquareNormalisation::Moment, 64);
  double mass = 0, x = 0, y = 0;
  int top = 64, bottom = -1;
  for (int v = 0; v < 64; ++v)
    for (int u = 0; u < 64; ++u) {
      const double ink = square.At(u, v);
      mass += ink;
      x += ink * (u + 0.5);
      y += ink * (v + 0.5);
      if (ink > 0.05) top = std::min(top, v), bottom = std::max(bottom, v);
    }
  EXPECT_NEAR(x / mass, 32, 0.5);
  EXPECT_NEAR(y / mass, 32, 0.5);
  // 4 sigma of a uniform bar is 4 / sqrt(12) = 1.15 of its length, so the bar spans 64 / 1.15.
  EXPECT_NEAR(bottom - top + 1, 64 / 1.1547, 2.5);
}

// Left as it stands, the picture keeps where and how large it is drawn, and
// every grey level below white is ink, the paper's too.
TEST(UnchangedSquare, IsEveryPixelsDarknessWhereItStands) {
  GreyLevels grey = Character(50, 30, 7, 3, 0.5);
  grey.levels[49] = 255;
  const FloatPlane square = NormalisedSquare(PixelRowsOf(grey), SquareNormalisation::Unchanged, 64);
  ASSERT_EQ(square.width, 50);
  ASSERT_EQ(square.height, 30);
  // The levels as GreyLevel makes them of the 24-bit picture the grey one stands for.
  const GreyLevels levels = PictureGreyLevels(PixelRowsOf(grey));
  const auto darkness = [&](int x, int y) { return (255 - levels.levels[static_cast<std::size_t>(y) * 50 + x]) / 255.0F; };
  EXPECT_FLOAT_EQ(square.At(7, 3), darkness(7, 3));  // the top bar's corner
  EXPECT_GT(square.At(7, 3), 0.9F);
  EXPECT_FLOAT_EQ(square.At(6, 3), darkness(6, 3));  // paper
  EXPECT_GT(square.At(6, 3), 0.05F);
  EXPECT_EQ(square.At(49, 0), 0.0F);
}

// Three strokes with gaps of 3 and 28 pixels between them come out with gaps
// far nearer to each other: each gap weighs one, plus alpha a pixel.
TEST(LineDensityNormalised, SpreadsUnevenStrokesEvenly) {
  GreyLevels grey = Paper(60, 40);
  for (const int x : {5, 10, 40}) Fill(grey, x, 4, x + 2, 36);
  const FloatPlane square = NormalisedSquare(PixelRowsOf(grey), SquareNormalisation::LineDensity, 64);
  std::vector<double> profile(64, 0.0);
  for (int v = 0; v < 64; ++v)
    for (int u = 0; u < 64; ++u) profile[static_cast<std::size_t>(u)] += square.At(u, v);
  // Each stroke's centre of mass along x.
  std::vector<double> centres;
  for (int u = 0; u < 64;) {
    if (profile[static_cast<std::size_t>(u)] <= 0) {
      ++u;
      continue;
    }
    double mass = 0, moment = 0;
    for (; u < 64 && profile[static_cast<std::size_t>(u)] > 0; ++u) {
      mass += profile[static_cast<std::size_t>(u)];
      moment += profile[static_cast<std::size_t>(u)] * (u + 0.5);
    }
    centres.push_back(moment / mass);
  }
  ASSERT_EQ(centres.size(), 3u);
  const double first = centres[1] - centres[0], second = centres[2] - centres[1];
  EXPECT_LT(second / first, 2.5);  // 30 / 5 = 6 before
  EXPECT_GT(second / first, 1.0);
  // The box spans the square but for the margin.
  EXPECT_LT(centres[0], 6);
  EXPECT_GT(centres[2], 58);
}

TEST(SquareNormalisations, PaperAOnePixelPictureAndExtremeAspectsStayFinite) {
  struct Case {
    const char* what;
    GreyLevels picture;
  };
  GreyLevels needle = Paper(10, 900);
  Fill(needle, 4, 0, 6, 900);
  GreyLevels wire = Paper(2000, 3);
  Fill(wire, 0, 1, 2000, 2);
  for (const Case& c : {Case{"paper", Paper(30, 40)}, Case{"empty", GreyLevels{}}, Case{"one pixel", Paper(1, 1, 20)},
                        Case{"a needle", needle}, Case{"a wire", wire}}) {
    for (const SquareNormalisationName& named : SquareNormalisationNames()) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::string(named.name));
      const FloatPlane square = NormalisedSquare(PixelRowsOf(c.picture), named.normalisation, 32);
      const auto [width, height] = [&]() -> std::pair<int, int> {
        switch (named.normalisation) {
          case SquareNormalisation::Cell: return {CellWidth, CellHeight};
          case SquareNormalisation::Unchanged: return {c.picture.width, c.picture.height};
          default: return {32, 32};
        }
      }();
      EXPECT_EQ(square.width, width);
      EXPECT_EQ(square.height, height);
      EXPECT_TRUE(std::all_of(square.values.begin(), square.values.end(),
                              [](float v) { return std::isfinite(v) && v >= 0 && v <= 1.0001F; }));
      // Left as it stands, grey paper is ink too; elsewhere only a picture of
      // two levels or more has any.
      const bool inked = named.normalisation == SquareNormalisation::Unchanged ? !c.picture.levels.empty()
                                                                               : c.picture.width >= 10;
      if ((std::string(c.what) == "paper" && named.normalisation != SquareNormalisation::Unchanged) || !inked) {
        EXPECT_EQ(Mass(square), 0.0);
      } else {
        EXPECT_GT(Mass(square), 0.0);
      }
    }
  }
  // A thin upright line keeps a thin column in the middle and spans 64 / 1.15 rows (4 sigma of a uniform line).
  const FloatPlane square = NormalisedSquare(PixelRowsOf(needle), SquareNormalisation::Moment, 64);
  for (int u = 0; u < 64; ++u)
    if (u < 28 || u > 35) EXPECT_EQ(square.At(u, 32), 0.0F) << u;
  EXPECT_GT(square.At(31, 6) + square.At(32, 6), 0.0F);
  EXPECT_GT(square.At(31, 57) + square.At(32, 57), 0.0F);
  EXPECT_EQ(square.At(31, 1) + square.At(32, 1), 0.0F);
}

TEST(SquareNormalisations, AreNamedForTheFrontEnds) {
  EXPECT_EQ(SquareNormalisationNamed("moment"), SquareNormalisation::Moment);
  EXPECT_EQ(SquareNormalisationNamed("line-density"), SquareNormalisation::LineDensity);
  EXPECT_EQ(SquareNormalisationNamed("cell"), SquareNormalisation::Cell);
  EXPECT_EQ(SquareNormalisationNamed("none"), SquareNormalisation::Unchanged);
  EXPECT_EQ(SquareNormalisationNamed("Moment"), std::nullopt);
  for (const SquareNormalisationName& named : SquareNormalisationNames())
    EXPECT_EQ(NameOf(named.normalisation), named.name);
}

}  // namespace
}  // namespace charcell
