#include "engine/imaging_pixels_fixtures.h"
#include "imaging/BinarizePixel.h"
#include "imaging/CellPictureBinarisation.h"
#include "imaging/GreyLevel.h"
#include "imaging/ImagingCommands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace charcell {
namespace {

using testing::Bgr;
using testing::Painted;
using testing::Pattern;
using testing::PixelAt;
using testing::Solid;

TEST(GreyLevel, WeighsTheFirstStoredByteByPoint299) {
  struct Case {
    Bgr pixel;
    int grey;
  };
  const Case cases[] = {
      {{100, 150, 200}, 140},  // 140.75
      {{255, 0, 0}, 76},       // pure blue
      {{0, 255, 0}, 149},      // pure green
      {{0, 0, 255}, 29},       // pure red
      {{255, 255, 255}, 255},
      {{0, 0, 0}, 0},
      // The three weights add up to just under 1 in double, so most grey
      // pixels of an odd level or a power of two come out one lower.
      {{1, 1, 1}, 0},
      {{128, 128, 128}, 127},
      {{3, 3, 3}, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(GreyLevel(c.pixel[0], c.pixel[1], c.pixel[2]), c.grey) << c.grey;
}

TEST(BinarizePixel, IsWhiteOnlyAboveTheThreshold) {
  struct Case {
    Bgr pixel;
    int threshold;
    int value;
  };
  const Case cases[] = {
      {{100, 150, 200}, 139, 255}, {{100, 150, 200}, 140, 0}, {{255, 0, 0}, 75, 255},
      {{255, 0, 0}, 76, 0},        {{0, 0, 0}, 0, 0},         {{3, 3, 3}, 0, 255},
      {{255, 255, 255}, 254, 255}, {{255, 255, 255}, 255, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BinarizePixel(c.pixel[0], c.pixel[1], c.pixel[2], c.threshold), c.value)
        << c.pixel[0] << "," << c.pixel[1] << "," << c.pixel[2] << " at " << c.threshold;
}

// The cell binarised straight from its picture, as the usual road does it:
// each path gives every pixel what BinarizePixel gives it and leaves the
// plane outside the cell alone. Random bytes, and a grey ramp of every level
// whose grey levels fall on both sides of each threshold.
TEST(BinariseCellPicture, EachPathGivesEveryPixelItsOwnBinarisation) {
  std::mt19937 random(5);
  std::vector<Bitmap> cells = {Painted(CellWidth, CellHeight, Pattern), Painted(CellWidth, CellHeight, [](int x, int y) {
                                 const int level = (x + CellWidth * y) % 256;
                                 return Bgr{level, level, level};
                               })};
  for (int n = 0; n < 4; ++n)
    cells.push_back(Painted(CellWidth, CellHeight, [&](int, int) {
      return Bgr{static_cast<int>(random() % 256), static_cast<int>(random() % 256), static_cast<int>(random() % 256)};
    }));
  auto work = std::make_unique<Plane>();
  for (std::size_t n = 0; n < cells.size(); ++n)
    for (const int threshold : {0, 1, 76, 127, 128, 140, 254, 255})
      for (const VectorLanes lanes : testing::kEveryLanes) {
        testing::FillPlane(*work, 7);
        BinariseCellPicture(cells[n], threshold, *work, lanes);
        for (int y = 0; y < PlaneSize; ++y)
          for (int x = 0; x < PlaneSize; ++x) {
            const bool inCell = y < CellHeight && x < CellWidth;
            const Bgr c = inCell ? PixelAt(cells[n], x, y) : Bgr{};
            const int expected = inCell ? BinarizePixel(c[0], c[1], c[2], threshold) : 7;
            ASSERT_EQ((*work)[y][x], expected)
                << "pixel (" << x << ", " << y << ") of picture " << n << " at threshold " << threshold << " by "
                << testing::Avx2LanesName(lanes);
          }
      }
}

// A grey cell binarised from its levels gives what its widened picture gives,
// at every threshold, levels of every value in every place, and leaves the
// plane outside the cell alone.
TEST(BinariseCellPicture, GreyLevelsGiveWhatThePictureTheyWidenToGives) {
  std::mt19937 random(11);
  std::vector<GreyLevels> cells;
  for (int n = 0; n < 4; ++n) {
    GreyLevels cell{CellWidth, CellHeight, {}};
    for (int i = 0; i < CellWidth * CellHeight; ++i)
      cell.levels.push_back(static_cast<std::uint8_t>(n == 0 ? (i + n) % 256 : random() % 256));
    cells.push_back(std::move(cell));
  }
  auto fromLevels = std::make_unique<Plane>();
  auto fromPicture = std::make_unique<Plane>();
  for (std::size_t n = 0; n < cells.size(); ++n)
    for (int threshold = 0; threshold < 256; ++threshold) {
      testing::FillPlane(*fromLevels, 7);
      testing::FillPlane(*fromPicture, 7);
      BinariseCellPicture(cells[n], threshold, *fromLevels);
      BinariseCellPicture(BitmapOfGreyLevels(cells[n]), threshold, *fromPicture, VectorLanes::Plain);
      ASSERT_TRUE(*fromLevels == *fromPicture) << "cell " << n << " at threshold " << threshold;
    }
}

TEST(BinariseCellPicture, RefusesAPictureNotOfTheCellsSize) {
  auto work = std::make_unique<Plane>();
  testing::FillPlane(*work, 7);
  for (const auto& [width, height] : {std::pair{45, 90}, {46, 89}, {47, 90}, {46, 91}, {0, 0}}) {
    const GreyLevels levels{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height))};
    for (const bool asLevels : {false, true}) {
      try {
        if (asLevels) BinariseCellPicture(levels, 100, *work);
        else BinariseCellPicture(Solid(width, height, {0, 0, 0}), 100, *work);
        ADD_FAILURE() << "a picture of " << width << " x " << height << " was binarised as the cell";
      } catch (const std::invalid_argument& refusal) {
        EXPECT_EQ(std::string(refusal.what()), "BinariseCellPicture: a picture of " + std::to_string(width) + " x " +
                                                   std::to_string(height) + " pixels, not of the cell's 46 x 90");
      }
    }
  }
  EXPECT_EQ((*work)[0][0], 7);
  EXPECT_EQ((*work)[89][45], 7);
}

class BinarisePictureTest : public ::testing::Test {
 protected:
  // The planes hold a cell of grey pixels of level 2x + y, 0 to 179, and,
  // outside the cell, white that would binarise otherwise.
  void SetUp() override {
    testing::FillPlane(ws->BluePlane, 255);
    testing::FillPlane(ws->GreenPlane, 255);
    testing::FillPlane(ws->RedPlane, 255);
    for (int y = 0; y < CellHeight; ++y)
      for (int x = 0; x < CellWidth; ++x) {
        ws->BluePlane[y][x] = ws->GreenPlane[y][x] = ws->RedPlane[y][x] = 2 * x + y;
      }
    testing::FillPlane(ws->WorkPlane, 7);
  }
  static int Grey(int x, int y) { return GreyLevel(2 * x + y, 2 * x + y, 2 * x + y); }

  // The canvas's size, as the window shows it.
  struct Size {
    int height, width;
    bool operator==(const Size&) const = default;
  };
  Size Binarise(int threshold) {
    last = BinarisePicture(*ws, threshold);
    return {last.canvasHeight, last.canvasWidth};
  }

  std::unique_ptr<Workspace> ws = Workspace::Create();
  Binarisation last{};
};

TEST_F(BinarisePictureTest, WritesTheCellIntoWorkPlaneAndTheCanvasWithWhiteAroundIt) {
  for (const int threshold : {0, 100, 255}) {
    SCOPED_TRACE(threshold);
    ws->Image1 = Painted(CellWidth, CellHeight, Pattern);
    EXPECT_EQ(Binarise(threshold), (Size{90, 46}));
    EXPECT_EQ(last.check, PictureCheck::Present);
    const Bitmap& canvas = ws->Image2;
    ASSERT_EQ(canvas.Width(), CellWidth);
    ASSERT_EQ(canvas.Height(), CellHeight);
    for (int y = 0; y < PlaneSize; ++y)
      for (int x = 0; x < PlaneSize; ++x) {
        const bool inCell = y < CellHeight && x < CellWidth;
        const int expected = !inCell ? 255 : Grey(x, y) > threshold ? 255 : 0;
        ASSERT_EQ(ws->WorkPlane[y][x], expected) << x << ", " << y;
        if (inCell) {
          ASSERT_EQ(PixelAt(canvas, x, y), (Bgr{expected, expected, expected})) << x << ", " << y;
        }
      }
    EXPECT_EQ(ws->Threshold, threshold);
    EXPECT_EQ(ws->PixelValue, Grey(45, 89) > threshold ? 255 : 0);
    EXPECT_EQ(ws->ProcessedFlag, 1);
    EXPECT_EQ(ws->Image1, Painted(CellWidth, CellHeight, Pattern));
  }
}

TEST_F(BinarisePictureTest, ALargerCanvasKeepsItsColoursOutsideTheCell) {
  const Bitmap picture = Painted(60, 100, Pattern);
  ws->Image1 = picture;
  EXPECT_EQ(Binarise(90), (Size{100, 60}));
  const Bitmap& canvas = ws->Image2;
  EXPECT_EQ(PixelAt(canvas, 10, 10), (Bgr{0, 0, 0}));
  EXPECT_EQ(PixelAt(canvas, 45, 89), (Bgr{255, 255, 255}));
  EXPECT_EQ(PixelAt(canvas, 46, 0), Pattern(46, 0));
  EXPECT_EQ(PixelAt(canvas, 0, 90), Pattern(0, 90));
  EXPECT_EQ(PixelAt(canvas, 59, 99), Pattern(59, 99));
}

// The cell always reaches WorkPlane whole; a small canvas takes only what fits.
TEST_F(BinarisePictureTest, ASmallOrMissingCanvasStillGivesTheWholeCellInWorkPlane) {
  ws->Image1 = Solid(20, 30, {9, 9, 9});
  EXPECT_EQ(Binarise(50), (Size{30, 20}));
  EXPECT_EQ(last.check, PictureCheck::Present);
  const Bitmap& small = ws->Image2;
  ASSERT_EQ(small.Width(), 20);
  ASSERT_EQ(small.Height(), 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 20; ++x) {
      const int expected = Grey(x, y) > 50 ? 255 : 0;
      ASSERT_EQ(PixelAt(small, x, y), (Bgr{expected, expected, expected})) << x << ", " << y;
    }
  EXPECT_EQ(ws->WorkPlane[89][45], 255);  // level 179
  EXPECT_EQ(ws->WorkPlane[10][20], 0);    // level 50

  ws->Image1 = Bitmap();
  ws->WorkPlane[89][45] = 7;
  EXPECT_EQ(Binarise(200), (Size{0, 0}));
  EXPECT_EQ(last.check, PictureCheck::Missing);
  EXPECT_TRUE(ws->Image2.Empty());
  EXPECT_EQ(ws->WorkPlane[89][45], 0);
  EXPECT_EQ(ws->ProcessedFlag, 1);
}

// After a thinning the next binarisation draws on the second view's picture,
// the one after it on the first view's again.
TEST_F(BinarisePictureTest, DrawsOnceOnTheSecondPictureAfterAThinning) {
  ws->Image1 = Painted(CellWidth, CellHeight, Pattern);
  ws->Image2 = Solid(50, 95, {1, 2, 3});
  ws->SourceSelector = 1;

  EXPECT_EQ(Binarise(100), (Size{95, 50}));
  EXPECT_EQ(ws->SourceSelector, 0);
  EXPECT_EQ(PixelAt(ws->Image2, 49, 94), (Bgr{1, 2, 3}));

  EXPECT_EQ(Binarise(100), (Size{90, 46}));
  EXPECT_EQ(ws->SourceSelector, 0);
  EXPECT_EQ(ws->Image2.Width(), CellWidth);
}

}  // namespace
}  // namespace charcell
