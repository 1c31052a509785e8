#include "imaging/ImagingCommands.h"
#include "imaging/Thinning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace charcell {
namespace {

// '#' is a black pixel (0, 0, 0), anything else a white one (255, 255, 255).
Bitmap FromArt(const std::vector<std::string>& rows) {
  Bitmap picture(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
  for (int y = 0; y < picture.Height(); ++y) {
    std::uint8_t* pixel = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x, pixel += 3) {
      const std::uint8_t value = rows[y][x] == '#' ? 0 : 255;
      pixel[0] = pixel[1] = pixel[2] = value;
    }
  }
  return picture;
}

std::vector<std::string> ToArt(const Bitmap& picture) {
  std::vector<std::string> rows;
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* pixel = picture.ScanLine(y);
    std::string row;
    for (int x = 0; x < picture.Width(); ++x, pixel += 3) row += pixel[0] == 0 ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

void SetPixel(Bitmap& picture, int x, int y, std::uint8_t blue, std::uint8_t green, std::uint8_t red) {
  std::uint8_t* pixel = picture.ScanLine(y) + 3 * x;
  pixel[0] = blue;
  pixel[1] = green;
  pixel[2] = red;
}

// The thinning as its steps read: a reading copy and a writing copy, all 60
// sub-passes, the counts formed afresh for every pixel, and the reading copy
// replaced by the writing copy after each sub-pass.
Bitmap ReferenceThinning(const Bitmap& source) {
  Bitmap reading = source;
  Bitmap writing = source;
  const int width = source.Width();
  const int height = source.Height();
  for (int pass = 0; pass < 15; ++pass) {
    for (int subPass = 1; subPass <= 4; ++subPass) {
      const Bitmap& r = reading;
      const auto black = [&](int x, int y) { return r.ScanLine(y)[3 * x] == 0 ? 1 : 0; };
      for (int y = 1; y <= height - 2; ++y) {
        for (int x = 1; x <= width - 2; ++x) {
          if (!black(x, y)) continue;
          const int p[9] = {black(x - 1, y - 1), black(x, y - 1),     black(x + 1, y - 1),
                            black(x + 1, y),     black(x + 1, y + 1), black(x, y + 1),
                            black(x - 1, y + 1), black(x - 1, y),     black(x - 1, y - 1)};
          int b = 0;
          int a = 0;
          for (int k = 0; k < 8; ++k) {
            b += p[k];
            if (p[k] == 0 && p[k + 1] == 1) ++a;
          }
          const int n = p[1], e = p[3], s = p[5], w = p[7];
          int first = 0;
          int second = 0;
          switch (subPass) {
            case 1: first = n * w * s; second = n * w * e; break;
            case 2: first = n * e * s; second = n * e * w; break;
            case 3: first = n * w * s; second = s * w * e; break;
            case 4: first = n * e * s; second = s * e * w; break;
          }
          if (b >= 2 && b <= 6 && a == 1 && first == 0 && second == 0) SetPixel(writing, x, y, 255, 255, 255);
        }
      }
      reading = writing;
    }
  }
  return reading;
}

Bitmap Thinned(Bitmap picture) {
  ThinBitmap(picture);
  return picture;
}

TEST(NeighboursThinning, ThinsTheWorkedShapes) {
  struct Case {
    const char* name;
    std::vector<std::string> in, out;
  };
  const Case cases[] = {
      {"horizontal line", {".........", ".#######.", "........."}, {".........", ".#######.", "........."}},
      {"vertical line", {"...", ".#.", ".#.", ".#.", ".#.", "..."}, {"...", ".#.", ".#.", ".#.", ".#.", "..."}},
      {"diagonal line",
       {"......", ".#....", "..#...", "...#..", "....#.", "......"},
       {"......", ".#....", "..#...", "...#..", "....#.", "......"}},
      {"line with a right-angled bend",
       {".......", ".#.....", ".#.....", ".#.....", ".####..", "......."},
       {".......", ".#.....", ".#.....", ".#.....", ".####..", "......."}},
      {"plus sign",
       {".......", "...#...", "...#...", ".#####.", "...#...", "...#...", "......."},
       {".......", "...#...", "...#...", ".#####.", "...#...", "...#...", "......."}},
      {"ring",
       {".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."},
       {".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}},
      {"2 x 2 square", {"....", ".##.", ".##.", "...."}, {"....", "....", "....", "...."}},
      {"3 x 3 square", {".....", ".###.", ".###.", ".###.", "....."}, {".....", ".....", "..#..", ".....", "....."}},
      {"bar two pixels thick",
       {".........", ".#######.", ".#######.", "........."},
       {".........", ".........", "..#####..", "........."}},
      {"all black", {"######", "######", "######", "######", "######"},
       {"######", "######", "######", "######", "######"}},
      {"block in a corner: only the inner pixel is tested",
       {"##...", "##...", ".....", ".....", "....."},
       {"##...", "#....", ".....", ".....", "....."}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToArt(Thinned(FromArt(c.in))), c.out) << c.name;
  }
}

TEST(NeighboursThinning, MatchesTheStepByStepThinning) {
  struct Size {
    int width, height;
  };
  const Size sizes[] = {{1, 1}, {2, 2}, {1, 7}, {7, 2}, {3, 3}, {4, 9}, {17, 13}, {46, 90}, {64, 48}};
  const double densities[] = {0.3, 0.6, 0.85};
  std::mt19937 random(20240611);
  for (const Size size : sizes) {
    for (const double density : densities) {
      std::bernoulli_distribution isBlack(density);
      Bitmap picture(size.width, size.height);
      for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
          // Only the blue byte decides; the others must come through untouched.
          const auto blue = static_cast<std::uint8_t>(isBlack(random) ? 0 : 1 + random() % 255);
          SetPixel(picture, x, y, blue, static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()));
        }
      }
      EXPECT_TRUE(Thinned(picture) == ReferenceThinning(picture))
          << size.width << " x " << size.height << ", density " << density;
    }
  }
  // Thick strokes need many passes.
  std::vector<std::string> filledCell(90, std::string(46, '#'));
  for (auto& row : filledCell) row.front() = row.back() = '.';
  filledCell.front() = filledCell.back() = std::string(46, '.');
  std::vector<std::string> disc(61, std::string(61, '.'));
  for (int y = 0; y < 61; ++y) {
    for (int x = 0; x < 61; ++x) {
      if ((x - 30) * (x - 30) + (y - 30) * (y - 30) <= 28 * 28) disc[y][x] = '#';
    }
  }
  for (const auto& art : {filledCell, disc}) {
    const Bitmap picture = FromArt(art);
    EXPECT_EQ(ToArt(Thinned(picture)), ToArt(ReferenceThinning(picture))) << art.size() << " rows";
  }
  EXPECT_TRUE(Thinned(Bitmap()).Empty());
}

// Strokes of every thickness in pictures of widths around multiples of eight,
// where parts settle early while others still change, and a block too thick
// to finish within the passes.
TEST(NeighboursThinning, MatchesTheStepByStepThinningOnDrawnStrokes) {
  std::mt19937 random(1987);
  const auto draw = [&](int width, int height, int strokes, int thickest) {
    std::vector<std::string> art(height, std::string(width, '.'));
    for (int k = 0; k < strokes; ++k) {
      const int thickness = 1 + static_cast<int>(random() % thickest);
      const int x0 = static_cast<int>(random() % width), y0 = static_cast<int>(random() % height);
      const int x1 = static_cast<int>(random() % width), y1 = static_cast<int>(random() % height);
      const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
      for (int i = 0; i <= steps; ++i) {
        const int cx = x0 + (x1 - x0) * i / steps, cy = y0 + (y1 - y0) * i / steps;
        for (int y = cy; y < std::min(height, cy + thickness); ++y) {
          for (int x = cx; x < std::min(width, cx + thickness); ++x) art[y][x] = '#';
        }
      }
    }
    return art;
  };
  struct Case {
    int width, height, strokes, thickest;
  };
  const Case cases[] = {{8, 12, 2, 3},   {9, 20, 3, 4},   {10, 10, 2, 6},   {16, 16, 3, 5},  {17, 33, 4, 6},
                        {23, 9, 3, 4},   {46, 90, 5, 8},  {46, 90, 12, 3},  {64, 64, 6, 12}, {131, 47, 8, 9},
                        {200, 30, 10, 5}};
  for (const Case& c : cases) {
    const Bitmap picture = FromArt(draw(c.width, c.height, c.strokes, c.thickest));
    EXPECT_EQ(ToArt(Thinned(picture)), ToArt(ReferenceThinning(picture)))
        << c.width << " x " << c.height << ", " << c.strokes << " strokes";
  }
  std::vector<std::string> block(100, std::string(100, '.'));
  for (int y = 2; y < 98; ++y) block[y].replace(2, 96, 96, '#');
  const Bitmap thick = FromArt(block);
  const Bitmap once = Thinned(thick);
  EXPECT_EQ(ToArt(once), ToArt(ReferenceThinning(thick)));
  EXPECT_NE(ToArt(Thinned(once)), ToArt(once)) << "the block should still be thinning after 15 passes";
}

TEST(NeighboursThinning, TheFilledCellStopsChangingWithinOneRun) {
  std::vector<std::string> art(90, std::string(46, '#'));
  for (auto& row : art) row.front() = row.back() = '.';
  art.front() = art.back() = std::string(46, '.');
  const Bitmap once = Thinned(FromArt(art));
  EXPECT_EQ(ToArt(Thinned(once)), ToArt(once));
  int black = 0;
  for (const auto& row : ToArt(once)) black += static_cast<int>(std::count(row.begin(), row.end(), '#'));
  EXPECT_GT(black, 0);
  EXPECT_LT(black, 44 * 88 / 10);
}

TEST(NeighboursThinCommand, ShowsTheThinnedPictureAndHandsOnItsRedBytes) {
  auto ws = Workspace::Create();
  ws->Image1 = Bitmap(46, 90);
  Bitmap picture(12, 6);
  for (int x = 1; x <= 5; ++x) SetPixel(picture, x, 1, 0, 50, 200);  // a line, black by its blue byte
  for (int y = 3; y <= 4; ++y) {
    for (int x = 8; x <= 9; ++x) SetPixel(picture, x, y, 0, 0, 0);  // a 2 x 2 square: goes
  }
  SetPixel(picture, 1, 4, 7, 9, 0);   // white by its blue byte, red 0
  SetPixel(picture, 10, 0, 0, 0, 0);  // black in the top row: stays
  ws->Image2 = picture;
  for (auto& row : ws->WorkPlane) row.fill(123);
  ws->FilterPlane[5][5] = 77;
  ws->ProcessedFlag = 1;

  ASSERT_EQ(ThinPicture(*ws), PictureCheck::Present);

  Bitmap expected = picture;
  for (int y = 3; y <= 4; ++y) {
    for (int x = 8; x <= 9; ++x) SetPixel(expected, x, y, 255, 255, 255);
  }
  EXPECT_TRUE(ws->Image2 == expected);
  for (int y = 0; y < PlaneSize; ++y) {
    for (int x = 0; x < PlaneSize; ++x) {
      std::int32_t want = 123;
      if (y < 6 && x < 12) want = expected.ScanLine(y)[3 * x + 2];
      ASSERT_EQ(ws->WorkPlane[y][x], want) << y << ", " << x;
    }
  }
  EXPECT_EQ(ws->WorkPlane[1][3], 200);
  EXPECT_EQ(ws->WorkPlane[4][1], 0);
  EXPECT_EQ(ws->WorkPlane[0][10], 0);
  EXPECT_EQ(ws->WorkPlane[3][8], 255);
  EXPECT_EQ(ws->SourceSelector, 1);
  EXPECT_EQ(ws->ProcessedFlag, 1);
  EXPECT_EQ(ws->FilterPlane[5][5], 77);
}

TEST(NeighboursThinCommand, HandsOnOnlyThePartOfALargePictureThatFitsThePlane) {
  auto ws = Workspace::Create();
  ws->Image1 = Bitmap(330, 325);
  std::vector<std::string> art(325, std::string(330, '.'));
  for (int y = 100; y <= 104; ++y) {
    for (int x = 290; x <= 328; ++x) art[y][x] = '#';  // a thick bar across column 320
  }
  for (int y = 300; y <= 323; ++y) {
    for (int x = 10; x <= 14; ++x) art[y][x] = '#';  // and one across row 320
  }
  const Bitmap picture = FromArt(art);
  ws->Image2 = picture;

  ASSERT_EQ(ThinPicture(*ws), PictureCheck::Present);

  const Bitmap expected = ReferenceThinning(picture);
  EXPECT_EQ(ToArt(ws->Image2), ToArt(expected));
  for (int y = 0; y < PlaneSize; ++y) {
    for (int x = 0; x < PlaneSize; ++x) {
      ASSERT_EQ(ws->WorkPlane[y][x], expected.ScanLine(y)[3 * x + 2]) << y << ", " << x;
    }
  }
}

TEST(NeighboursThinCommand, WithoutAPictureWarnsAndStillSetsTheSelector) {
  auto ws = Workspace::Create();
  for (auto& row : ws->WorkPlane) row.fill(123);

  EXPECT_EQ(ThinPicture(*ws), PictureCheck::Missing);
  EXPECT_EQ(ws->SourceSelector, 1);
  EXPECT_TRUE(ws->Image2.Empty());
  for (const auto& row : ws->WorkPlane) {
    for (const std::int32_t cell : row) ASSERT_EQ(cell, 123);
  }
}

}  // namespace
}  // namespace charcell
