#include "engine/imaging_pixels_fixtures.h"
#include "imaging/ImagingCommands.h"
#include "imaging/Normalisation.h"
#include "imaging/PerformanceCounter.h"
#include "imaging/ResizeBilinear.h"
#include "platform/BitmapFile.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace charcell {
namespace {

using testing::Bgr;
using testing::Painted;
using testing::Pattern;
using testing::PixelAt;
using testing::SetPixel;
using testing::Solid;

Bitmap ResizedToCell(const Bitmap& source) {
  Bitmap cell(CellWidth, CellHeight);
  ResizeBilinear(source, cell);
  return cell;
}

TEST(ResizeBilinear, ACellSizedSourceIsCopiedUnchanged) {
  const Bitmap source = Painted(CellWidth, CellHeight, Pattern);
  EXPECT_EQ(ResizedToCell(source), source);
}

// At scale 2 and 1/2 every fraction is 0 or 1/2, so each destination byte is
// the truncated mean of the source pixels around its sample point; the last
// source column and row stand in for the pixels beyond them.
TEST(ResizeBilinear, ExactScalesGiveTruncatedMeansOfNeighbours) {
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{92, 180}, Case{23, 45}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Bitmap source = Painted(c.width, c.height, Pattern);
    if (c.width == 92) {  // the block sampled by destination pixel (3, 4)
      SetPixel(source, 6, 8, {0, 0, 0});
      SetPixel(source, 7, 8, {255, 255, 255});
      SetPixel(source, 6, 9, {255, 255, 255});
      SetPixel(source, 7, 9, {255, 255, 255});
    }
    const Bitmap cell = ResizedToCell(source);
    for (int y = 0; y < CellHeight; ++y)
      for (int x = 0; x < CellWidth; ++x) {
        int x0, x1, y0, y1;
        if (c.width == 92) {
          x0 = 2 * x, x1 = 2 * x + 1, y0 = 2 * y, y1 = 2 * y + 1;
        } else {
          x0 = x / 2, x1 = std::min(x0 + x % 2, c.width - 1);
          y0 = y / 2, y1 = std::min(y0 + y % 2, c.height - 1);
        }
        const Bgr a = PixelAt(source, x0, y0), b = PixelAt(source, x1, y0);
        const Bgr d = PixelAt(source, x0, y1), e = PixelAt(source, x1, y1);
        const Bgr expected = {(a[0] + b[0] + d[0] + e[0]) / 4, (a[1] + b[1] + d[1] + e[1]) / 4,
                              (a[2] + b[2] + d[2] + e[2]) / 4};
        ASSERT_EQ(PixelAt(cell, x, y), expected) << "at " << x << ", " << y;
      }
    if (c.width == 92) {
      EXPECT_EQ(PixelAt(cell, 3, 4), (Bgr{191, 191, 191}));
    }
  }
}

// Shrinking adds the scale itself to the source coordinate: 320 x 240 samples
// column 0 at 0.14375, column 45 at 313.187, row 0 at 0.375 and row 89 at
// 237.708. Blue varies by column only and green by row only, so each sample's
// fraction shows directly as a byte.
TEST(ResizeBilinear, ShrinkingSamplesAtTheScaleOffset) {
  const Bitmap source = Painted(320, 240, [](int x, int y) {
    return Bgr{x == 1 || x == 314 ? 200 : 0, y == 1 ? 200 : y == 238 ? 100 : 0, 0};
  });
  const Bitmap cell = ResizedToCell(source);
  for (int y = 0; y < CellHeight; ++y) {
    EXPECT_EQ(PixelAt(cell, 0, y)[0], 28) << y;   // 200 x 0.14375
    EXPECT_EQ(PixelAt(cell, 45, y)[0], 37) << y;  // 200 x 0.187
  }
  for (int x = 0; x < CellWidth; ++x) {
    EXPECT_EQ(PixelAt(cell, x, 0)[1], 75) << x;   // 200 x 0.375
    EXPECT_EQ(PixelAt(cell, x, 89)[1], 70) << x;  // 100 x 0.708
  }
}

TEST(ResizeBilinear, ALineOrAPointSourceVariesOnlyAlongItsLength) {
  const Bgr top{10, 20, 30}, bottom{110, 140, 250};
  // One pixel wide: every destination row is uniform; the upper half blends
  // towards the bottom pixel, the lower half repeats it.
  const Bitmap column = Painted(1, 2, [&](int, int y) { return y == 0 ? top : bottom; });
  const Bitmap fromColumn = ResizedToCell(column);
  for (int y = 0; y < CellHeight; ++y)
    for (int x = 1; x < CellWidth; ++x) ASSERT_EQ(PixelAt(fromColumn, x, y), PixelAt(fromColumn, 0, y));
  EXPECT_EQ(PixelAt(fromColumn, 0, 0), top);
  EXPECT_EQ(PixelAt(fromColumn, 0, 45), bottom);
  EXPECT_EQ(PixelAt(fromColumn, 0, 89), bottom);

  const Bitmap row = Painted(2, 1, [&](int x, int) { return x == 0 ? top : bottom; });
  const Bitmap fromRow = ResizedToCell(row);
  for (int x = 0; x < CellWidth; ++x)
    for (int y = 1; y < CellHeight; ++y) ASSERT_EQ(PixelAt(fromRow, x, y), PixelAt(fromRow, x, 0));
  EXPECT_EQ(PixelAt(fromRow, 0, 0), top);
  EXPECT_EQ(PixelAt(fromRow, 23, 0), bottom);

  EXPECT_EQ(ResizedToCell(Solid(1, 1, top)), Solid(CellWidth, CellHeight, top));
}

// The resampling the plain way, one byte at a time, as the reference for the
// faster one: its arithmetic, term by term, is what the results must match.
Bitmap PlainResizeToCell(const Bitmap& source) {
  Bitmap cell(CellWidth, CellHeight);
  const int sw = source.Width(), sh = source.Height();
  const double xScale = double(CellWidth) / sw, yScale = double(CellHeight) / sh;
  const auto coordinate = [](int index, double scale) { return scale >= 1.0 ? index / scale : index / scale + scale; };
  for (int y = 0; y < CellHeight; ++y) {
    const double sy = coordinate(y, yScale);
    const int iy = static_cast<int>(std::floor(sy));
    const double fy = sy - iy;
    const int iy1 = std::min(iy + 1, sh - 1);
    for (int x = 0; x < CellWidth; ++x) {
      const double sx = coordinate(x, xScale);
      const int ix = static_cast<int>(std::floor(sx));
      const double fx = sx - ix;
      const int ix1 = std::min(ix + 1, sw - 1);
      for (int k = 0; k < 3; ++k) {
        const int a = source.ScanLine(iy)[3 * ix + k], b = source.ScanLine(iy)[3 * ix1 + k];
        const int c = source.ScanLine(iy1)[3 * ix + k], d = source.ScanLine(iy1)[3 * ix1 + k];
        const double value = a + (b - a) * fx + (c - a) * fy + (a + d - b - c) * fx * fy;
        cell.ScanLine(y)[3 * x + k] = static_cast<std::uint8_t>(static_cast<int>(value));
      }
    }
  }
  return cell;
}

// Random bytes give the largest differences between neighbours; the sizes
// shrink and enlarge each way, down to a single row or column. Each way of
// the lanes this machine has is held to the reference, the plain rows that
// a processor without the extensions takes among them.
TEST(ResizeBilinear, EachPathAgreesWithThePlainResamplingOnRandomPictures) {
  std::mt19937 random(11);
  const int sizes[][2] = {{160, 240}, {46, 90}, {1, 1},    {1, 300},  {300, 1},   {2000, 33},
                          {45, 91},   {47, 89}, {641, 963}, {13, 700}, {333, 500}, {5, 7}, {120, 180}, {60, 45}};
  std::vector<std::array<int, 2>> all;
  for (const auto& size : sizes) all.push_back({size[0], size[1]});
  for (int n = 0; n < 60; ++n) all.push_back({1 + static_cast<int>(random() % 400), 1 + static_cast<int>(random() % 400)});
  for (const auto& size : all) {
    Bitmap source(size[0], size[1]);
    for (int y = 0; y < size[1]; ++y)
      for (int x = 0; x < 3 * size[0]; ++x) source.ScanLine(y)[x] = static_cast<std::uint8_t>(random());
    const Bitmap expected = PlainResizeToCell(source);
    for (const ResizeLanes lanes : ResizeLanesHere()) {
      Bitmap cell(CellWidth, CellHeight);
      ResizeColumnTables tables(lanes);
      ResizeBilinear(source, cell, tables);
      ASSERT_EQ(testing::FirstDifference(cell, expected), "")
          << "resampling " << size[0] << " x " << size[1] << " by the " << NameOf(lanes) << " lanes";
    }
  }
}

// Grey levels are resampled once instead of three times; each level must
// come out as each channel of the 24-bit picture they stand for, on every
// way of the lanes: narrow rows (under sixteen bytes AVX2's windows cannot
// hold), strong shrinks (four values spread over more than sixteen bytes)
// and the last row, with nothing readable past it.
TEST(ResizeBilinear, GreyLevelsComeOutAsEachChannelOfTheirPicture) {
  std::mt19937 random(12);
  const int sizes[][2] = {{160, 240}, {46, 90}, {1, 1},   {1, 300}, {300, 1},  {15, 40}, {16, 40}, {17, 40},
                          {2000, 33}, {45, 91}, {47, 89}, {130, 40}, {40, 130}, {5, 7},   {641, 963}};
  std::vector<std::array<int, 2>> all;
  for (const auto& size : sizes) all.push_back({size[0], size[1]});
  for (int n = 0; n < 40; ++n) all.push_back({1 + static_cast<int>(random() % 300), 1 + static_cast<int>(random() % 300)});
  for (const auto& size : all) {
    GreyLevels source{size[0], size[1], {}};
    for (int i = 0; i < size[0] * size[1]; ++i) source.levels.push_back(static_cast<std::uint8_t>(random()));
    const Bitmap expected = PlainResizeToCell(BitmapOfGreyLevels(source));
    for (const ResizeLanes lanes : ResizeLanesHere()) {
      GreyLevels cell{CellWidth, CellHeight, {}};
      ResizeColumnTables tables(lanes);
      ResizeBilinear(source, cell, tables);
      ASSERT_EQ(testing::FirstDifference(BitmapOfGreyLevels(cell), expected), "")
          << "resampling grey " << size[0] << " x " << size[1] << " by the " << NameOf(lanes) << " lanes";
    }
  }
}

// The same file stored top-down: the height's sign turned and the rows in
// the other order.
std::string TopDown(const std::string& bottomUp, int height) {
  std::string file = bottomUp;
  const std::int32_t negative = -height;
  std::memcpy(file.data() + 22, &negative, 4);
  const std::size_t offset = 54;
  const std::size_t stride = (file.size() - offset) / static_cast<std::size_t>(height);
  for (int row = 0; row < height; ++row)
    std::memcpy(file.data() + offset + stride * static_cast<std::size_t>(row),
                bottomUp.data() + offset + stride * static_cast<std::size_t>(height - 1 - row), stride);
  return file;
}

// A 24-bit bitmap file's rows are resampled where the file holds them, with
// nothing readable past its end: bottom-up, where the row stored last is the
// top one, and top-down; rows padded and not, narrower than sixteen bytes,
// shrunk strongly. Each must give the cell of the decoded picture.
TEST(ResizeBilinear, ABitmapFilesOwnRowsGiveTheCellOfItsPicture) {
  std::mt19937 random(13);
  const int sizes[][2] = {{160, 240}, {1, 1}, {2, 3}, {5, 90}, {6, 7}, {46, 90}, {47, 91}, {999, 40}, {161, 17}};
  for (const auto& size : sizes) {
    Bitmap picture(size[0], size[1]);
    for (int y = 0; y < size[1]; ++y)
      for (int x = 0; x < 3 * size[0]; ++x) picture.ScanLine(y)[x] = static_cast<std::uint8_t>(random());
    const Bitmap expected = PlainResizeToCell(picture);
    for (const std::string& file : {EncodeBitmapFile(picture), TopDown(EncodeBitmapFile(picture), size[1])}) {
      ASSERT_TRUE(DecodeBitmapFile(file) == picture);
      // Exactly the file's bytes, so that a read past them is a fault the sanitizers see.
      const std::unique_ptr<char[]> exact(new char[file.size()]);
      std::memcpy(exact.get(), file.data(), file.size());
      const std::optional<PixelRows> rows = StoredRowsOfBitmapFile(std::string_view(exact.get(), file.size()));
      ASSERT_TRUE(rows.has_value());
      for (const ResizeLanes lanes : ResizeLanesHere()) {
        Bitmap cell(CellWidth, CellHeight);
        ResizeColumnTables tables(lanes);
        ResizeBilinear(*rows, cell, tables);
        ASSERT_EQ(testing::FirstDifference(cell, expected), "")
            << size[0] << " x " << size[1] << (rows->step < 0 ? " bottom-up" : " top-down") << " by the "
            << NameOf(lanes) << " lanes";
      }
    }
  }
}

TEST(ResizeBilinear, OnlyUncompressed24BitFilesAreReadInPlace) {
  Bitmap picture(4, 4);
  std::string file = EncodeBitmapFile(picture);
  EXPECT_TRUE(StoredRowsOfBitmapFile(file).has_value());
  const std::uint16_t bits = 16;
  std::memcpy(file.data() + 28, &bits, 2);
  EXPECT_FALSE(StoredRowsOfBitmapFile(file).has_value()) << "a 16-bit header";
  EXPECT_THROW(StoredRowsOfBitmapFile(file.substr(0, 60)), Failure) << "a file cut short fails as decoding does";
}

TEST(ResizeBilinear, RefusesGreyLevelsShorterThanTheirSize) {
  const GreyLevels source{10, 10, std::vector<std::uint8_t>(99, 0)};
  GreyLevels cell{CellWidth, CellHeight, {}};
  EXPECT_THROW(ResizeBilinear(source, cell), std::invalid_argument);
}

TEST(PerformanceCounter, MeasuresMilliseconds) {
  TPerformanceCounter counter;
  ASSERT_GT(counter.Frequency, 0);
  counter.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  counter.Stop();
  EXPECT_GE(counter.ElapsedMs, 5.0);
  EXPECT_LT(counter.ElapsedMs, 5000.0);
}

TEST(NormalisationCaption, ShowsTheTimeInItsShortestForm) {
  struct Case {
    double ms;
    const char* number;
  };
  const Case cases[] = {{0.5, "0.5"}, {12.0, "12"}, {0.1234567890123456, "0.123456789012346"}, {1234.5, "1234.5"}};
  for (const auto& c : cases)
    EXPECT_EQ(NormalisationTimeText(c.ms), std::string("Form1 -- 執行時間 = ") + c.number + " ms.");
}

class NormalisePictureTest : public ::testing::Test {
 protected:
  std::unique_ptr<Workspace> ws = Workspace::Create();
};

TEST_F(NormalisePictureTest, ReplacesTheFirstPictureByTheCellAndRefillsThePlanesCell) {
  const Bitmap source = Painted(92, 180, Pattern);
  ws->Image1 = source;
  ws->Image2 = source;
  testing::FillColourPlanes(*ws, source);
  ws->WorkPlane[0][0] = 17;
  ws->ProcessedFlag = 1;

  const double elapsedMs = NormalisePicture(*ws);

  const Bitmap expected = ResizedToCell(source);
  EXPECT_EQ(ws->Image1, expected);
  EXPECT_EQ(ws->Image2, expected);
  for (int y = 0; y < CellHeight; ++y)
    for (int x = 0; x < CellWidth; ++x) {
      const Bgr c = PixelAt(expected, x, y);
      ASSERT_EQ((Bgr{ws->BluePlane[y][x], ws->GreenPlane[y][x], ws->RedPlane[y][x]}), c) << x << ", " << y;
    }
  // Outside the cell the planes still hold the opened picture.
  EXPECT_EQ(ws->BluePlane[0][46], Pattern(46, 0)[0]);
  EXPECT_EQ(ws->RedPlane[90][0], Pattern(0, 90)[2]);
  EXPECT_GE(elapsedMs, 0.0);
  EXPECT_EQ(ws->WorkPlane[0][0], 17);
  EXPECT_EQ(ws->ProcessedFlag, 1);

  // Once normalised, a second run resamples at scale 1 and changes nothing.
  NormalisePicture(*ws);
  EXPECT_EQ(ws->Image1, expected);
}

TEST_F(NormalisePictureTest, WithoutAPictureOnlyWarns) {
  ws->BluePlane[5][5] = 9;
  ws->Image2 = Solid(3, 3, {1, 2, 3});
  EXPECT_THROW(NormalisePicture(*ws), MissingPicture);
  EXPECT_TRUE(ws->Image1.Empty());
  EXPECT_EQ(ws->Image2, Solid(3, 3, {1, 2, 3}));
  EXPECT_EQ(ws->BluePlane[5][5], 9);
}

}  // namespace
}  // namespace charcell
