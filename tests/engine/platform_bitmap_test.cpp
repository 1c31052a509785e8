#include "platform/Bitmap.h"
#include "platform/GreyLevels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

namespace charcell {
namespace {

std::uint8_t Blue(const Bitmap& picture, int x, int y) { return picture.ScanLine(y)[3 * x]; }

// Copies share their pixels until written to; every way of writing must leave
// the other copies as they were, whichever copy is written and however many
// share the pixels.
TEST(Bitmap, AWriteThroughOneCopyNeverReachesAnother) {
  Bitmap original(5, 3);
  original.ScanLine(1)[3 * 2] = 10;

  Bitmap copy = original;
  Bitmap assigned;
  assigned = original;
  EXPECT_EQ(copy, original);
  EXPECT_EQ(assigned, original);

  copy.ScanLine(1)[3 * 2] = 20;
  EXPECT_EQ(Blue(original, 2, 1), 10);
  EXPECT_EQ(Blue(assigned, 2, 1), 10);
  EXPECT_FALSE(copy == original);

  original.ScanLine(2)[0] = 30;  // still shared with `assigned`
  EXPECT_EQ(Blue(assigned, 0, 2), 255);
  EXPECT_EQ(Blue(copy, 0, 2), 255);
  EXPECT_EQ(Blue(original, 0, 2), 30);

  assigned.ScanLine(0)[0] = 40;  // its own by now
  EXPECT_EQ(Blue(original, 0, 0), 255);
  EXPECT_EQ(Blue(assigned, 0, 0), 40);
}

TEST(Bitmap, SizesBelowOneMakeAnEmptyPictureAndEqualityIgnoresThePadding) {
  for (const auto& [width, height] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-1, 4}}) {
    const Bitmap picture(width, height);
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(picture.Width() * picture.Height(), 0);
  }
  // Five pixels a row: fifteen bytes and one byte of padding.
  Bitmap a(5, 2);
  Bitmap b(5, 2);
  a.ScanLine(0)[15] = 1;
  EXPECT_EQ(a, b);
  b.ScanLine(1)[14] = 1;
  EXPECT_FALSE(a == b);
}

// Widening writes a pixel a word at a time, each word reaching into the next
// pixel: every width's last pixels, and the row's padding after them, must
// come out as a byte at a time would make them.
TEST(Bitmap, GreyLevelsWidenToThreeEqualBytesAPixelAndLeaveThePaddingAlone) {
  std::mt19937 random(7);
  for (const int width : {1, 2, 3, 4, 5, 7, 8, 9, 46, 161}) {
    for (const int height : {1, 3}) {
      GreyLevels grey{width, height, {}};
      for (int i = 0; i < width * height; ++i) grey.levels.push_back(static_cast<std::uint8_t>(random()));
      const Bitmap wide = BitmapOfGreyLevels(grey);
      const Bitmap fresh(width, height);
      const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
          for (int channel = 0; channel < 3; ++channel)
            ASSERT_EQ(wide.ScanLine(y)[3 * x + channel], grey.Row(y)[x])
                << width << " x " << height << " at " << x << ", " << y << " channel " << channel;
        const std::size_t row = static_cast<std::size_t>(width) * 3;
        EXPECT_EQ(std::memcmp(wide.ScanLine(y) + row, fresh.ScanLine(y) + row, stride - row), 0)
            << "the padding of row " << y << " of a " << width << " x " << height << " picture";
      }
    }
  }
}

}  // namespace
}  // namespace charcell
