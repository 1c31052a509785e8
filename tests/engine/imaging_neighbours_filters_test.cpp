#include "imaging/Filters.h"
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

using PlaneFilter = void (*)(Plane&, const Plane&);

// An inclusive block of rows and columns given one value.
struct Block {
  int top, left, bottom, right;
  std::int32_t value;
};

std::unique_ptr<Plane> PaintedPlane(std::int32_t background, const std::vector<Block>& blocks) {
  auto plane = std::make_unique<Plane>();
  for (auto& row : *plane) row.fill(background);
  for (const Block& b : blocks) {
    for (int i = b.top; i <= b.bottom; ++i) {
      for (int j = b.left; j <= b.right; ++j) (*plane)[i][j] = b.value;
    }
  }
  return plane;
}

std::unique_ptr<Plane> RandomPlane(unsigned seed, bool blackAndWhite) {
  std::mt19937 random(seed);
  auto plane = std::make_unique<Plane>();
  for (auto& row : *plane) {
    for (auto& cell : row) cell = blackAndWhite ? 255 * static_cast<int>(random() % 2) : static_cast<int>(random() % 256);
  }
  return plane;
}

struct FilterCase {
  const char* name;
  PlaneFilter filter;
  std::int32_t background;
  std::vector<Block> input;
  std::int32_t expectedBackground;
  std::vector<Block> expected;
};

// Windows that lie wholly inside the plane: rows and columns 1 to 318.
TEST(NeighboursFilter, GivesTheMagnitudeOfTheKernelSumCappedAt255) {
  const FilterCase cases[] = {
      {"single black pixel, Laplacian", LaplacianFilter, 255, {{10, 10, 10, 10, 0}}, 0, {{9, 9, 11, 11, 255}}},
      {"single black pixel, high-pass", HighPassFilter, 255, {{10, 10, 10, 10, 0}}, 255, {}},
      {"3 x 3 black square, Laplacian", LaplacianFilter, 255, {{20, 30, 22, 32, 0}}, 0,
       {{19, 29, 23, 33, 255}, {21, 31, 21, 31, 0}}},
      {"3 x 3 black square, high-pass", HighPassFilter, 255, {{20, 30, 22, 32, 0}}, 255, {{21, 31, 21, 31, 0}}},
      {"black left of column 100, Laplacian", LaplacianFilter, 255, {{0, 0, 319, 99, 0}}, 0,
       {{0, 99, 319, 100, 255}}},
      {"black left of column 100, high-pass", HighPassFilter, 255, {{0, 0, 319, 99, 0}}, 255,
       {{0, 0, 319, 98, 0}}},
      {"constant 100, Laplacian", LaplacianFilter, 100, {}, 0, {}},
      {"constant 100, high-pass", HighPassFilter, 100, {}, 100, {}},
      // 8 x 31 = 248 stays, 8 x 32 = 256 is capped; the centre's sum is negative.
      {"31 on 0, Laplacian", LaplacianFilter, 0, {{50, 50, 50, 50, 31}}, 0,
       {{49, 49, 51, 51, 31}, {50, 50, 50, 50, 248}}},
      {"32 on 0, Laplacian", LaplacianFilter, 0, {{50, 50, 50, 50, 32}}, 0,
       {{49, 49, 51, 51, 32}, {50, 50, 50, 50, 255}}},
      // 9 x 28 = 252 stays, 9 x 29 = 261 is capped; the neighbours' sums are negative.
      {"28 on 0, high-pass", HighPassFilter, 0, {{50, 50, 50, 50, 28}}, 0,
       {{49, 49, 51, 51, 28}, {50, 50, 50, 50, 252}}},
      {"29 on 0, high-pass", HighPassFilter, 0, {{50, 50, 50, 50, 29}}, 0,
       {{49, 49, 51, 51, 29}, {50, 50, 50, 50, 255}}},
  };
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto in = PaintedPlane(c.background, c.input);
    const auto expected = PaintedPlane(c.expectedBackground, c.expected);
    auto out = std::make_unique<Plane>();
    c.filter(*out, *in);
    int wrong = 0;
    for (int i = 1; i < PlaneSize - 1; ++i) {
      for (int j = 1; j < PlaneSize - 1; ++j) {
        if ((*out)[i][j] != (*expected)[i][j] && ++wrong <= 5) {
          ADD_FAILURE() << "at [" << i << "][" << j << "]: " << (*out)[i][j] << ", expected " << (*expected)[i][j];
        }
      }
    }
  }
}

// Row 319 and column 319 take the cells past the plane as 0; row 0 and
// column 0 are never written.
TEST(NeighboursFilter, TakesZeroPastTheLastRowAndColumnAndLeavesRowAndColumnZero) {
  struct EdgeCase {
    const char* name;
    PlaneFilter filter;
    std::int32_t inside, lastRowOrColumn, lastCorner;
  };
  // On a plane of 10: Laplacian 5 x 10 - 80 and 3 x 10 - 80; high-pass 90 - 5 x 10 and 90 - 3 x 10.
  const EdgeCase cases[] = {
      {"Laplacian", LaplacianFilter, 0, 30, 50},
      {"high-pass", HighPassFilter, 10, 40, 60},
  };
  constexpr int last = PlaneSize - 1;
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto in = PaintedPlane(10, {});
    auto out = PaintedPlane(77, {});
    c.filter(*out, *in);
    for (int k = 0; k < PlaneSize; ++k) {
      ASSERT_EQ((*out)[0][k], 77) << "row 0, column " << k;
      ASSERT_EQ((*out)[k][0], 77) << "column 0, row " << k;
    }
    for (int k = 1; k < last; ++k) {
      ASSERT_EQ((*out)[k][k], c.inside) << k;
      ASSERT_EQ((*out)[last][k], c.lastRowOrColumn) << "row 319, column " << k;
      ASSERT_EQ((*out)[k][last], c.lastRowOrColumn) << "column 319, row " << k;
    }
    EXPECT_EQ((*out)[last][last], c.lastCorner);
  }
}

// A window's input would be overwritten by the rows above it.
TEST(NeighboursFilter, RefusesToFilterAPlaneIntoItself) {
  const std::pair<const char*, PlaneFilter> filters[] = {{"LaplacianFilter", LaplacianFilter},
                                                         {"HighPassFilter", HighPassFilter}};
  for (const auto& [name, filter] : filters) {
    auto plane = PaintedPlane(255, {{10, 10, 12, 12, 0}});
    const auto before = std::make_unique<Plane>(*plane);
    try {
      filter(*plane, *plane);
      ADD_FAILURE() << name << " filtered a plane into itself";
    } catch (const std::invalid_argument& refusal) {
      EXPECT_EQ(std::string(refusal.what()), std::string(name) + ": the plane it reads is the one it writes");
    }
    EXPECT_TRUE(*plane == *before) << name << " wrote before refusing";
  }
}

struct CommandCase {
  const char* name;
  PictureCheck (*command)(Workspace&);
  PlaneFilter filter;
  std::int32_t flagBefore, flagAfter;
};

const CommandCase kCommands[] = {
    {"contour", ExtractContour, LaplacianFilter, 0, 1},
    {"high-pass", ApplyHighPass, HighPassFilter, 0, 0},
    {"high-pass after a binarisation", ApplyHighPass, HighPassFilter, 1, 1},
};

Bitmap RandomPicture(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  Bitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* bytes = picture.ScanLine(y);
    for (int i = 0; i < 3 * width; ++i) bytes[i] = static_cast<std::uint8_t>(random());
  }
  return picture;
}

// Checks that the picture shows `expected` in grey wherever a plane cell
// exists and keeps the bytes of `before` elsewhere.
void ExpectGreyOverPlane(const Bitmap& picture, const Bitmap& before, const Plane& expected) {
  ASSERT_EQ(picture.Width(), before.Width());
  ASSERT_EQ(picture.Height(), before.Height());
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* shown = picture.ScanLine(y);
    const std::uint8_t* old = before.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x) {
      for (int b = 0; b < 3; ++b) {
        const int want = (y < PlaneSize && x < PlaneSize) ? expected[y][x] : old[3 * x + b];
        ASSERT_EQ(shown[3 * x + b], want) << "pixel (" << x << ", " << y << ") byte " << b;
      }
    }
  }
}

TEST(NeighboursFilterCommand, FiltersTheWholePlaneAndShowsItOverThePicture) {
  for (const CommandCase& c : kCommands) {
    SCOPED_TRACE(c.name);
    auto ws = Workspace::Create();
    ws->Image1 = Bitmap(46, 90);
    const Bitmap before = RandomPicture(46, 90, 1);
    ws->Image2 = before;
    ws->WorkPlane = *RandomPlane(2, true);
    ws->ProcessedFlag = c.flagBefore;
    ws->SourceSelector = 1;
    const auto workBefore = std::make_unique<Plane>(ws->WorkPlane);
    auto expected = std::make_unique<Plane>();  // row 0 and column 0 stay 0, as FilterPlane starts
    c.filter(*expected, *workBefore);

    const PictureCheck check = c.command(*ws);

    EXPECT_EQ(check, PictureCheck::Present);
    EXPECT_TRUE(ws->FilterPlane == *expected);
    for (int y = 0; y < PlaneSize; ++y) {
      for (int x = 0; x < PlaneSize; ++x) {
        const bool covered = y < 90 && x < 46;
        ASSERT_EQ(ws->WorkPlane[y][x], covered ? (*expected)[y][x] : (*workBefore)[y][x]) << y << ", " << x;
      }
    }
    for (int k = 0; k < 46; ++k) EXPECT_EQ(ws->WorkPlane[0][k], 0) << "top row, column " << k;
    for (int k = 0; k < 90; ++k) EXPECT_EQ(ws->WorkPlane[k][0], 0) << "left column, row " << k;
    ExpectGreyOverPlane(ws->Image2, before, *expected);
    EXPECT_EQ(ws->ProcessedFlag, c.flagAfter);
    EXPECT_EQ(ws->SourceSelector, 1);
  }
}

TEST(NeighboursFilterCommand, RewritesOnlyThePartOfALargePictureThatFitsThePlanes) {
  auto ws = Workspace::Create();
  ws->Image1 = Bitmap(330, 325);
  const Bitmap before = RandomPicture(330, 325, 3);
  ws->Image2 = before;
  ws->WorkPlane = *RandomPlane(4, false);
  auto expected = std::make_unique<Plane>();
  HighPassFilter(*expected, ws->WorkPlane);

  ASSERT_EQ(ApplyHighPass(*ws), PictureCheck::Present);

  EXPECT_TRUE(ws->WorkPlane == *expected);
  ExpectGreyOverPlane(ws->Image2, before, *expected);
}

TEST(NeighboursFilterCommand, WithoutAPictureWarnsAndStillFiltersThePlane) {
  for (const CommandCase& c : kCommands) {
    SCOPED_TRACE(c.name);
    auto ws = Workspace::Create();
    ws->WorkPlane = *RandomPlane(5, true);
    ws->ProcessedFlag = c.flagBefore;
    const auto workBefore = std::make_unique<Plane>(ws->WorkPlane);
    auto expected = std::make_unique<Plane>();
    c.filter(*expected, *workBefore);

    const PictureCheck check = c.command(*ws);

    EXPECT_EQ(check, PictureCheck::Missing);
    EXPECT_TRUE(ws->FilterPlane == *expected);
    EXPECT_TRUE(ws->WorkPlane == *workBefore);
    EXPECT_TRUE(ws->Image2.Empty());
    EXPECT_EQ(ws->ProcessedFlag, c.flagAfter);
  }
}

}  // namespace
}  // namespace charcell
