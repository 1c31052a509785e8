#include "engine/pictures_fixtures.h"
#include "platform/BitmapFile.h"
#include "platform/Failure.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace charcell {
namespace {

using testing::BmpLayout;
using testing::PatternPicture;
using Rows = std::vector<std::vector<int>>;  // top row first, blue, green, red per pixel

Rows RowsOf(const Bitmap& picture) {
  Rows rows;
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* p = picture.ScanLine(y);
    rows.emplace_back(p, p + 3 * picture.Width());
  }
  return rows;
}

std::vector<std::uint8_t> Le16(std::initializer_list<std::uint16_t> pixels) {
  std::vector<std::uint8_t> bytes;
  for (auto p : pixels) {
    bytes.push_back(static_cast<std::uint8_t>(p & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(p >> 8));
  }
  return bytes;
}

BmpLayout Palette(std::uint16_t bits, int width, std::vector<std::vector<std::uint8_t>> palette,
                std::vector<std::vector<std::uint8_t>> rows) {
  BmpLayout layout;
  layout.bitsPerPixel = bits;
  layout.width = width;
  layout.height = static_cast<std::int32_t>(rows.size());
  layout.coloursUsed = static_cast<std::uint32_t>(palette.size());
  layout.palette = std::move(palette);
  layout.rows = std::move(rows);
  return layout;
}

TEST(BitmapFileDecode, EveryStoredFormatComesOutAs24BitRowsTopFirst) {
  struct Case {
    const char* name;
    BmpLayout layout;
    Rows expected;
  };
  std::vector<Case> cases;
  {
    BmpLayout s;  // bottom-up: the first stored row is the bottom one
    s.width = 2;
    s.height = 2;
    s.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    cases.push_back({"24-bit bottom-up", s, {{7, 8, 9, 10, 11, 12}, {1, 2, 3, 4, 5, 6}}});
    s.height = -2;
    cases.push_back({"24-bit top-down", s, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}});
  }
  {
    BmpLayout s;  // three pixels a row: nine bytes padded to twelve
    s.width = 3;
    s.height = 2;
    s.rows = {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {11, 12, 13, 14, 15, 16, 17, 18, 19}};
    cases.push_back({"24-bit padded rows",
                     s,
                     {{11, 12, 13, 14, 15, 16, 17, 18, 19}, {1, 2, 3, 4, 5, 6, 7, 8, 9}}});
  }
  cases.push_back({"1-bit palette, leftmost pixel in the high bit",
                   Palette(1, 10, {{0, 0, 0}, {255, 128, 1}}, {{0b10110001, 0b11000000}}),
                   {{255, 128, 1, 0, 0, 0, 255, 128, 1, 255, 128, 1, 0,   0,   0,
                     0,   0,   0, 0, 0, 0, 255, 128, 1, 255, 128, 1, 255, 128, 1}}});
  cases.push_back({"4-bit palette, an index past the palette reads black",
                   Palette(4, 3, {{10, 20, 30}, {40, 50, 60}}, {{0x10, 0x50}}),
                   {{40, 50, 60, 10, 20, 30, 0, 0, 0}}});
  cases.push_back({"8-bit palette",
                   Palette(8, 3, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{2, 0, 1}, {1, 1, 2}}),
                   {{4, 5, 6, 4, 5, 6, 7, 8, 9}, {7, 8, 9, 1, 2, 3, 4, 5, 6}}});
  {
    BmpLayout s;  // without masks 16 bits are five bits each of red, green, blue
    s.bitsPerPixel = 16;
    s.width = 4;
    s.rows = {Le16({0x7FFF, 0x001F, 0x4210, 0x0000})};
    cases.push_back({"16-bit 555", s, {{255, 255, 255, 255, 0, 0, 132, 132, 132, 0, 0, 0}}});
    s.compression = 3;
    s.masks = {0xF800, 0x07E0, 0x001F};
    s.rows = {Le16({0xF800, 0x07E0, 0x0020, 0x001F})};
    cases.push_back({"16-bit 565 bit fields", s, {{0, 0, 255, 0, 255, 0, 0, 4, 0, 255, 0, 0}}});
  }
  {
    BmpLayout s;  // the fourth byte is dropped
    s.bitsPerPixel = 32;
    s.width = 2;
    s.rows = {{10, 20, 30, 99, 40, 50, 60, 0}};
    cases.push_back({"32-bit", s, {{10, 20, 30, 40, 50, 60}}});
    s.compression = 3;  // red in the lowest byte
    s.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
    cases.push_back({"32-bit bit fields", s, {{30, 20, 10, 60, 50, 40}}});
    s.headerSize = 124;  // the masks sit inside the longer header
    cases.push_back({"32-bit bit fields, V5 header", s, {{30, 20, 10, 60, 50, 40}}});
  }
  {
    BmpLayout s = Palette(1, 2, {{9, 8, 7}, {6, 5, 4}}, {{0b01000000}});
    s.headerSize = 12;  // 16-bit sizes, 3-byte palette entries
    cases.push_back({"old 12-byte header", s, {{9, 8, 7, 6, 5, 4}}});
  }

  for (const auto& c : cases) {
    const Bitmap picture = DecodeBitmapFile(c.layout.Bytes());
    EXPECT_EQ(RowsOf(picture), c.expected) << c.name;
  }
}

TEST(BitmapFileDecode, RefusesEveryBrokenOrLyingHeader) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const BmpLayout good = [] {
    BmpLayout s;
    s.width = 2;
    s.height = 2;
    s.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    return s;
  }();
  auto with = [&](auto change) {
    BmpLayout s = good;
    change(s);
    return s.Bytes();
  };
  const std::string goodBytes = good.Bytes();
  std::string wrongSignature = goodBytes;
  wrongSignature[1] = 'N';

  const std::vector<Case> cases = {
      {"no bytes", ""},
      {"signature only", "BM"},
      {"wrong signature", wrongSignature},
      {"file header without info header", goodBytes.substr(0, 20)},
      {"pixel rows cut short", goodBytes.substr(0, goodBytes.size() - 1)},
      {"unknown header size", with([](BmpLayout& s) { s.headerSize = 20; })},
      {"zero width", with([](BmpLayout& s) { s.width = 0; })},
      {"negative width", with([](BmpLayout& s) { s.width = -2; })},
      {"zero height", with([](BmpLayout& s) { s.height = 0; })},
      {"most negative height", with([](BmpLayout& s) { s.height = INT_MIN; })},
      {"100000 x 100000", with([](BmpLayout& s) { s.width = s.height = 100000; })},
      {"two planes", with([](BmpLayout& s) { s.planes = 2; })},
      {"2 bits per pixel", with([](BmpLayout& s) { s.bitsPerPixel = 2; })},
      {"run-length compression", with([](BmpLayout& s) {
         s.bitsPerPixel = 8;
         s.compression = 1;
       })},
      {"bit fields on 24 bits", with([](BmpLayout& s) {
         s.compression = 3;
         s.masks = {0xFF0000, 0xFF00, 0xFF};
       })},
      {"mask with a gap", with([](BmpLayout& s) {
         s.bitsPerPixel = 16;
         s.compression = 3;
         s.masks = {0x0F0F, 0x00F0, 0xF000};
         s.rows = {{0, 0, 0, 0}, {0, 0, 0, 0}};
       })},
      {"pixels said to start past the end", with([](BmpLayout& s) { s.pixelOffset = 100000; })},
      {"pixels said to start inside the header", with([](BmpLayout& s) { s.pixelOffset = 20; })},
      {"pixels start late so the rows run past the end",
       with([](BmpLayout& s) { s.pixelOffset = 60; })},
      {"palette runs past the end of the file", with([](BmpLayout& s) {
         s.bitsPerPixel = 8;
         s.coloursUsed = 0;  // means all 256 entries, which are not there
         s.palette = {{1, 2, 3}};
         s.rows = {{0, 0}, {0, 0}};
       })},
  };
  for (const auto& c : cases) {
    try {
      DecodeBitmapFile(c.bytes);
      ADD_FAILURE() << c.name << ": decoded";
    } catch (const Failure& failure) {
      EXPECT_STREQ(failure.what(), "Bitmap image is not valid") << c.name;
    }
  }
}

// Pixel data enough for the header, but more pixels than any picture may have:
// a 1-bit file grows 24 times once decoded, so the file size alone is no limit.
TEST(BitmapFileDecode, RefusesAPictureOverThePixelLimitEvenWhenAllItsBytesAreThere) {
  BmpLayout layout;
  layout.bitsPerPixel = 1;
  layout.width = 8192;
  layout.height = 4097;  // 2^25 + 8192 pixels
  layout.coloursUsed = 2;
  layout.palette = {{0, 0, 0}, {255, 255, 255}};
  std::string bytes = layout.Bytes();
  bytes.append(std::size_t{8192} / 8 * 4097, '\x55');
  EXPECT_THROW(DecodeBitmapFile(bytes), Failure);
}

TEST(BitmapFileEncode, WritesA24BitBottomUpFileThatDecodesToTheSamePicture) {
  const Bitmap picture = PatternPicture(5, 3);
  const std::string bytes = EncodeBitmapFile(picture);

  const std::size_t stride = 16;  // 15 bytes of pixels padded to a multiple of four
  ASSERT_EQ(bytes.size(), 54 + stride * 3);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  auto le = [&](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  EXPECT_EQ(le(2, 4), bytes.size());
  EXPECT_EQ(le(10, 4), 54u);
  EXPECT_EQ(le(14, 4), 40u);
  EXPECT_EQ(le(18, 4), 5u);
  EXPECT_EQ(le(22, 4), 3u);
  EXPECT_EQ(le(28, 2), 24u);
  EXPECT_EQ(le(30, 4), 0u);
  // The bottom row is stored first.
  EXPECT_EQ(bytes.substr(54, 15),
            std::string(reinterpret_cast<const char*>(picture.ScanLine(2)), 15));

  const Bitmap decoded = DecodeBitmapFile(bytes);
  EXPECT_EQ(decoded, picture);
  EXPECT_EQ(EncodeBitmapFile(decoded), bytes);
}

}  // namespace
}  // namespace charcell
