/*
 * Checks how the BMP decoder and encoder treat files assembled byte by byte in memory. A test
 * fills in a `BmpLayout`, lets `Bytes()` turn it into a file, and passes that to
 * `DecodeBitmapFile`; the result is compared either as rows of numbers or, for broken files, as
 * the exact text of the `Failure` thrown. Most tests are tables of cases run in one loop at the
 * end, so a new format or fault is usually one more entry. The run-length tests compare a coded
 * picture with an uncompressed twin, and the encoder test inspects the written header before
 * decoding the file again.
 */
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

// Copies exactly three bytes a pixel, so whatever may follow the pixels in a scan line stays out
// of the comparison. The bytes widen to int, which lets expected rows be written as plain numbers.
Rows RowsOf(const Bitmap& picture) {
  Rows rows;
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* p = picture.ScanLine(y);
    rows.emplace_back(p, p + 3 * picture.Width());
  }
  return rows;
}

// Stores each 16-bit pixel low byte first, as BMP files hold them: 0x7FFF becomes 0xFF, 0x7F.
std::vector<std::uint8_t> Le16(std::initializer_list<std::uint16_t> pixels) {
  std::vector<std::uint8_t> bytes;
  for (auto p : pixels) {
    bytes.push_back(static_cast<std::uint8_t>(p & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(p >> 8));
  }
  return bytes;
}

// Builds a palette picture whose header is truthful: the height is the number of rows, hence
// positive and bottom-up, and the colour count is the size of the palette. Tests that need a lying
// header overwrite the field afterwards.
BmpLayout Palette(std::uint16_t bits, int width, std::vector<std::vector<std::uint8_t>> palette,
                std::vector<std::vector<std::uint8_t>> rows) {
  BmpLayout layout;
  layout.bitsPerPixel = bits;
  layout.width = width;
  layout.height = static_cast<std::int32_t>(rows.size());
  // The counts are taken before the vectors are moved from; after the moves they could no longer
  // be relied on.
  layout.coloursUsed = static_cast<std::uint32_t>(palette.size());
  layout.palette = std::move(palette);
  layout.rows = std::move(rows);
  return layout;
}

// Each `push_back` copies the layout, so a block can go on changing `s` for its next case without
// touching those already listed.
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
    // The stored rows stay the same and only the sign of the height changes, so the expected rows
    // swap places.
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
  // Ten pixels take one byte and the top two bits of the next, giving the indices
  // 1,0,1,1,0,0,0,1,1,1. The six bits left over are not pixels.
  cases.push_back({"1-bit palette, leftmost pixel in the high bit",
                   Palette(1, 10, {{0, 0, 0}, {255, 128, 1}}, {{0b10110001, 0b11000000}}),
                   {{255, 128, 1, 0, 0, 0, 255, 128, 1, 255, 128, 1, 0,   0,   0,
                     0,   0,   0, 0, 0, 0, 255, 128, 1, 255, 128, 1, 255, 128, 1}}});
  // The high nibble is the left pixel, so the bytes read as indices 1, 0, 5. Index 5 lies past the
  // two entries, and the last nibble is beyond the width.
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
    // Five-bit values are stretched to the full range, not merely shifted: 0x4210 holds 16 of 31
    // in each channel, and 16 * 255 / 31 rounds to 132, where a shift alone would give 128.
    s.rows = {Le16({0x7FFF, 0x001F, 0x4210, 0x0000})};
    cases.push_back({"16-bit 555", s, {{255, 255, 255, 255, 0, 0, 132, 132, 132, 0, 0, 0}}});
    s.compression = 3;
    s.masks = {0xF800, 0x07E0, 0x001F};
    // Green has six bits here, so 0x0020 is 1 of 63 and comes out as 4.
    s.rows = {Le16({0xF800, 0x07E0, 0x0020, 0x001F})};
    cases.push_back({"16-bit 565 bit fields", s, {{0, 0, 255, 0, 255, 0, 0, 4, 0, 255, 0, 0}}});
  }
  {
    BmpLayout s;  // the fourth byte is dropped
    s.bitsPerPixel = 32;
    s.width = 2;
    s.rows = {{10, 20, 30, 99, 40, 50, 60, 0}};
    cases.push_back({"32-bit", s, {{10, 20, 30, 40, 50, 60}}});
    // The same pixel bytes now mean something else: 10 is the lowest byte and therefore red, so
    // the first pixel comes out as 30, 20, 10 in blue, green, red order.
    s.compression = 3;  // red in the lowest byte
    s.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
    cases.push_back({"32-bit bit fields", s, {{30, 20, 10, 60, 50, 40}}});
    // `Bytes()` writes the masks at byte 54 either way. After a 40-byte header that lengthens the
    // file; here the header runs to byte 138 and already covers them, so the pixels must not be
    // looked for 12 bytes later.
    s.headerSize = 124;  // the masks sit inside the longer header
    cases.push_back({"32-bit bit fields, V5 header", s, {{30, 20, 10, 60, 50, 40}}});
  }
  {
    // `Bytes()` writes no colour count for the 12-byte header. The two entries given are as many
    // as one bit can index.
    BmpLayout s = Palette(1, 2, {{9, 8, 7}, {6, 5, 4}}, {{0b01000000}});
    s.headerSize = 12;  // 16-bit sizes, 3-byte palette entries
    cases.push_back({"old 12-byte header", s, {{9, 8, 7, 6, 5, 4}}});
  }
  {
    // Channels of ten bits (and two of alpha, which is dropped) keep their
    // top eight bits: 0x3FF, 0x1FF, 0x003 and 0x2AA read 255, 127, 0 and 170.
    BmpLayout s;
    s.bitsPerPixel = 32;
    s.width = 2;
    s.compression = 3;
    s.masks = {0x3FF00000, 0x000FFC00, 0x000003FF};
    // Puts the channels where the masks above expect them, sets both alpha bits, and stores the
    // pixel low byte first. The alpha bits must not leak into red.
    const auto pixel = [](std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
      const std::uint32_t p = 0xC0000000u | red << 20 | green << 10 | blue;
      return std::vector<std::uint8_t>{static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
                                       static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 24)};
    };
    std::vector<std::uint8_t> row = pixel(0x3FF, 0x1FF, 0x003);
    for (const std::uint8_t byte : pixel(0x003, 0x2AA, 0x1FF)) row.push_back(byte);
    s.rows = {row};
    // Blue comes first in each pixel. The value 0x003 tells truncation from scaling: its top eight
    // bits are 0, whereas 3 * 255 / 1023 would round to 1.
    const Rows expected = {{0, 127, 255, 127, 170, 0}};
    cases.push_back({"32-bit 10-10-10 bit fields keep the top eight bits of each channel", s, expected});
    s.headerSize = 124;
    cases.push_back({"32-bit 10-10-10 bit fields in a V5 header keep the top eight bits", s, expected});
    // Twelve bits of red, four of green, none of blue: 0xABC reads 0xAB, 0x003 reads 0.
    s = BmpLayout();
    s.bitsPerPixel = 16;
    s.width = 2;
    s.compression = 3;
    // A mask of zero is accepted and its channel reads 0. The four-bit green is still stretched,
    // so 5 of 15 gives 85, while the twelve-bit red 0xABC is cut to 0xAB, which is 171.
    s.masks = {0xFFF0, 0x000F, 0};
    s.rows = {Le16({0xABC5, 0x003F})};
    cases.push_back({"16-bit 12-4-0 bit fields keep the top eight bits of red", s, {{0, 85, 171, 0, 255, 0}}});
  }
  {
    // A header may declare more colours than its depth can index: only
    // the first 2^depth are the palette, and the file need hold no more.
    std::vector<std::vector<std::uint8_t>> entries;
    // Entry i is (i, 255 - i, 7), so an expected pixel shows which index it came from: 128, 127, 7
    // is entry 128.
    for (int i = 0; i < 256; ++i)
      entries.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 7});
    BmpLayout s = Palette(8, 3, entries, {{0, 255, 128}});
    s.coloursUsed = 300;
    cases.push_back({"8-bit palette declaring 300 colours, 256 given",
                     s,
                     {{0, 255, 7, 255, 0, 7, 128, 127, 7}}});
    BmpLayout given300 = s;  // tried last: reading all 300 would write past the palette
    // These extra entries are really in the file, and `Bytes()` counts them when it works out
    // where the pixels start. The decoder has to go to that offset instead of assuming the pixels
    // follow entry 255.
    for (int i = 256; i < 300; ++i) given300.palette.push_back({1, 1, 1});
    // The nibbles read 0, 15, 1, so the last valid index of a 16-entry palette is used.
    s = Palette(4, 3, std::vector<std::vector<std::uint8_t>>(entries.begin(), entries.begin() + 16), {{0x0F, 0x10}});
    s.coloursUsed = 100;
    cases.push_back({"4-bit palette declaring 100 colours, 16 given", s, {{0, 255, 7, 15, 240, 7, 1, 254, 7}}});
    // Only pixels 0 and 9 are set, one in each byte.
    s = Palette(1, 10, {{0, 0, 0}, {255, 128, 1}}, {{0b10000000, 0b01000000}});
    s.coloursUsed = 256;
    cases.push_back({"1-bit palette declaring 256 colours, 2 given",
                     s,
                     {{255, 128, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 128, 1}}});
    cases.push_back({"8-bit palette declaring and giving 300 colours", given300, {{0, 255, 7, 255, 0, 7, 128, 127, 7}}});
  }

  for (const auto& c : cases) {
    // A refusal is caught for each case, since an escaping exception would end the test and leave
    // the later cases untried.
    try {
      EXPECT_EQ(RowsOf(DecodeBitmapFile(c.layout.Bytes())), c.expected) << c.name;
    } catch (const Failure& refusal) {
      ADD_FAILURE() << c.name << ": refused, " << refusal.what();
    }
  }
}

// The frame around the reason for a malformed file. The refusal for an oversized picture has its
// own wording and does not go through here.
std::string NotValid(const std::string& reason) { return "Bitmap image is not valid. (" + reason + ")"; }

// The message of the refusal, or "decoded" when there was none.
std::string RefusalOf(const std::string& bytes) {
  // Only `Failure` counts as a refusal. Another kind of exception passes through and fails the
  // test.
  try {
    DecodeBitmapFile(bytes);
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "decoded";
}

TEST(BitmapFileDecode, RefusesEveryBrokenOrLyingHeaderSayingWhy) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  };
  // The sound file that the cases below start from; most of them change one thing in it, so the
  // reason reported can be traced to that change.
  const BmpLayout good = [] {
    BmpLayout s;
    s.width = 2;
    s.height = 2;
    s.rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
    return s;
  }();
  // Works on a copy, so cases do not affect each other. `Bytes()` stores the rows it is given
  // whatever the header says, which is how a header comes to disagree with its file.
  auto with = [&](auto change) {
    BmpLayout s = good;
    change(s);
    return s.Bytes();
  };
  const std::string goodBytes = good.Bytes();  // 54 bytes of headers, 16 of pixels
  std::string wrongSignature = goodBytes;
  wrongSignature[1] = 'N';
  // Rows of 288 bytes need no padding, so 80 of them make 23,040 bytes, enough for the message to
  // need its thousands separators.
  const std::string large = with([](BmpLayout& s) {
    s.width = 96;  // 288 bytes a row
    s.height = 80;
    s.rows.assign(80, std::vector<std::uint8_t>(288, 7));
  });

  // The whole file is 70 bytes, which explains several numbers below: dropping one byte leaves 15
  // of 16 pixel bytes, and pixels starting at byte 60 leave 10. For the most negative height, the
  // size reported is 2147483648, which does not fit a signed 32-bit integer, so the sign has to be
  // removed in a wider type.
  const std::vector<Case> cases = {
      {"no bytes", "", "the file is empty"},
      {"signature only", "BM", "the file ends inside its file header"},
      {"wrong signature", wrongSignature, "the file does not begin with BM"},
      {"file header without info header", goodBytes.substr(0, 20),
       "the file ends inside its 40-byte header"},
      {"pixel rows cut short", goodBytes.substr(0, goodBytes.size() - 1),
       "the file ends after 15 of 16 bytes of pixels"},
      {"pixel rows cut short, large counts grouped", large.substr(0, 54 + 1200),
       "the file ends after 1,200 of 23,040 bytes of pixels"},
      {"unknown header size", with([](BmpLayout& s) { s.headerSize = 20; }),
       "a header of 20 bytes is of no known kind"},
      {"zero width", with([](BmpLayout& s) { s.width = 0; }), "header declares 0 x 2 pixels"},
      {"negative width", with([](BmpLayout& s) { s.width = -2; }), "header declares -2 x 2 pixels"},
      {"zero height", with([](BmpLayout& s) { s.height = 0; }), "header declares 2 x 0 pixels"},
      {"most negative height", with([](BmpLayout& s) { s.height = INT_MIN; }),
       "header declares 2 x 2147483648 pixels"},
      {"two planes", with([](BmpLayout& s) { s.planes = 2; }), "header declares 2 planes"},
      {"2 bits per pixel", with([](BmpLayout& s) { s.bitsPerPixel = 2; }), "2 bits per pixel"},
      {"16 bits in the old 12-byte header", with([](BmpLayout& s) {
         s.headerSize = 12;
         s.bitsPerPixel = 16;
       }),
       "the 12-byte header with 16 bits per pixel"},
      {"run-length compression on 24 bits", with([](BmpLayout& s) { s.compression = 1; }),
       "RLE8 compression with 24 bits per pixel"},
      {"an embedded JPEG picture", with([](BmpLayout& s) { s.compression = 4; }),
       "compression kind 4 is not read"},
      {"bit fields on 24 bits", with([](BmpLayout& s) {
         s.compression = 3;
         s.masks = {0xFF0000, 0xFF00, 0xFF};
       }),
       "bit-field masks with 24 bits per pixel"},
      {"mask with a gap", with([](BmpLayout& s) {
         // Bits 4 to 7 are missing from the middle of the red mask. The other two masks are
         // unbroken and the rows have the right length for 16 bits, so the gap is the only fault.
         s.bitsPerPixel = 16;
         s.compression = 3;
         s.masks = {0x0F0F, 0x00F0, 0xF000};
         s.rows = {{0, 0, 0, 0}, {0, 0, 0, 0}};
       }),
       "colour mask 0xF0F has a gap in its bits"},
      {"pixels said to start past the end", with([](BmpLayout& s) { s.pixelOffset = 100000; }),
       "pixels said to start at byte 100,000 of a file of 70 bytes"},
      {"pixels said to start inside the header", with([](BmpLayout& s) { s.pixelOffset = 20; }),
       "pixels said to start at byte 20, inside the header"},
      {"pixels start late so the rows run past the end",
       with([](BmpLayout& s) { s.pixelOffset = 60; }), "the file ends after 10 of 16 bytes of pixels"},
      {"palette runs past the end of the file", with([](BmpLayout& s) {
         // With one entry stored, the file is 66 bytes long, while a full palette of 256 four-byte
         // entries would run to byte 1078.
         s.bitsPerPixel = 8;
         s.coloursUsed = 0;  // means all 256 entries, which are not there
         s.palette = {{1, 2, 3}};
         s.rows = {{0, 0}, {0, 0}};
       }),
       "the file ends inside its palette of 256 colours"},
  };
  for (const auto& c : cases) EXPECT_EQ(RefusalOf(c.bytes), NotValid(c.reason)) << c.name;

  // Past the limit the header is believed no further: no pixel memory is asked
  // for, and the refusal is the one every format gives. At the limit's square
  // the header passes and the missing pixels are what is wrong.
  const auto sized = [&](std::int32_t width, std::int32_t height, std::uint32_t headerSize) {
    // Only the declared size changes; the file keeps its 16 bytes of pixels. Getting the size
    // message therefore shows that the limit is checked before the pixel data is measured.
    return with([&](BmpLayout& s) {
      s.width = width;
      s.height = height;
      s.headerSize = headerSize;
    });
  };
  EXPECT_EQ(RefusalOf(sized(40000, 40000, 40)),
            "The picture is too large to open: 40000 x 40000 pixels, more than the 5792 x 5792 a picture may have. "
            "Scale it down first.");
  // The 12-byte header has 16 bits for each side, and 6000 fits them whether they are read as
  // signed or unsigned.
  EXPECT_EQ(RefusalOf(sized(6000, 6000, 12)),
            "The picture is too large to open: 6000 x 6000 pixels, more than the 5792 x 5792 a picture may have. "
            "Scale it down first.");
  // One step past the limit, stored top-down: the sign must not get a picture past the check, nor
  // appear in the message.
  EXPECT_EQ(RefusalOf(sized(5793, -5793, 40)),
            "The picture is too large to open: 5793 x 5793 pixels, more than the 5792 x 5792 a picture may have. "
            "Scale it down first.");
  // A row of 5792 pixels is 17,376 bytes, already a multiple of four, and 5792 such rows make the
  // 100,641,792 in the message.
  EXPECT_EQ(RefusalOf(sized(5792, 5792, 40)), NotValid("the file ends after 16 of 100,641,792 bytes of pixels"));
}

TEST(BitmapFileDecode, RunLengthPicturesReadAsTheirUncompressedTwins) {
  using testing::RunLengthTwins;
  const std::pair<const char*, RunLengthTwins> cases[] = {{"RLE8", testing::RunLength8Twins()},
                                                         {"RLE4", testing::RunLength4Twins()}};
  for (const auto& [name, twins] : cases) {
    SCOPED_TRACE(name);
    const Bitmap coded = DecodeBitmapFile(twins.coded.Bytes());
    const Bitmap plain = DecodeBitmapFile(twins.plain.Bytes());
    // The size is asserted because the pixel reads below would leave the picture if it were
    // smaller.
    ASSERT_EQ(coded.Width(), 7);
    ASSERT_EQ(coded.Height(), 4);
    // Equality alone would miss an error common to both decodings, so a few pixels are also
    // checked against literal colours.
    EXPECT_EQ(RowsOf(coded), RowsOf(plain));
    // The first line stored is the bottom row; what no code reaches is palette entry 0.
    EXPECT_EQ(testing::PixelBytes(coded, 0, 3), (std::vector<int>{10, 20, 30}));
    // Picture row 2 is the second line stored. This pixel is left out by an early end of line in
    // RLE8 and by a delta in RLE4.
    EXPECT_EQ(testing::PixelBytes(coded, 5, 2), (std::vector<int>{200, 190, 180}));
    EXPECT_EQ(testing::PixelBytes(coded, 3, 1), (std::vector<int>{200, 190, 180}));
  }
  // An index past the palette reads black, as it does uncompressed.
  EXPECT_EQ(testing::PixelBytes(DecodeBitmapFile(testing::RunLength8Twins().coded.Bytes()), 2, 2),
            (std::vector<int>{0, 0, 0}));
  // Picture row 1 is the third line stored, and its last pixel has index 15 in a palette of eight.
  EXPECT_EQ(testing::PixelBytes(DecodeBitmapFile(testing::RunLength4Twins().coded.Bytes()), 6, 1),
            (std::vector<int>{0, 0, 0}));
}

TEST(BitmapFileDecode, RefusesRunLengthCodesThatLeaveThePictureOrEndEarly) {
  constexpr std::uint32_t kRle8 = 1;
  constexpr std::uint32_t kRle4 = 2;
  struct Case {
    const char* name;
    std::uint32_t compression;
    std::int32_t height;  // the pictures are 4 pixels wide
    std::vector<std::uint8_t> codes;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"encoded run past the line", kRle8, 2, {5, 1, 0, 1}, "RLE run passes the end of line 0"},
      {"run past the line, counted as stored", kRle8, 2, {4, 1, 0, 0, 3, 1, 2, 1, 0, 1},
       "RLE run passes the end of line 1"},
      {"absolute run past the line", kRle8, 2, {2, 1, 0, 3, 1, 2, 3, 0, 0, 1},
       "RLE run passes the end of line 0"},
      {"RLE4 run past the line", kRle4, 2, {5, 0x11, 0, 1}, "RLE run passes the end of line 0"},
      {"RLE4 absolute run past the line", kRle4, 2, {1, 0x10, 0, 4, 0x12, 0x34, 0, 1},
       "RLE run passes the end of line 0"},
      {"run after the last line", kRle8, 1, {4, 1, 0, 0, 1, 1, 0, 1}, "RLE run passes the last line"},
      {"end of line after the last line", kRle8, 1, {0, 0, 0, 0, 0, 1},
       "RLE end of line passes the last line"},
      {"delta past the line", kRle8, 2, {1, 1, 0, 2, 4, 0, 0, 1}, "RLE delta passes the end of line 0"},
      {"delta past the picture", kRle8, 2, {0, 2, 0, 2, 0, 1}, "RLE delta passes the last line"},
      {"no end of bitmap", kRle8, 2, {4, 1, 0, 0, 4, 2, 0, 0},
       "RLE data ends after the last line without an end-of-bitmap code"},
      {"no codes at all", kRle4, 2, {}, "RLE data ends in line 0 without an end-of-bitmap code"},
      {"cut inside an absolute run", kRle8, 2, {4, 1, 0, 0, 0, 4, 1, 2},
       "RLE data ends inside a code in line 1"},
      {"cut before an absolute run's padding", kRle8, 2, {0, 3, 1, 2, 3},
       "RLE data ends inside a code in line 0"},
      {"cut inside a delta", kRle8, 2, {0, 2, 1}, "RLE data ends inside a code in line 0"},
      {"cut inside a pair", kRle4, 2, {0}, "RLE data ends inside a code in line 0"},
      {"stored top-down", kRle8, -2, {0, 1}, "an RLE picture stored top-down"},
  };
  for (const auto& c : cases) {
    BmpLayout layout;
    layout.compression = c.compression;
    // The depth follows the compression kind, so a mismatch between the two cannot be what is
    // refused here.
    layout.bitsPerPixel = c.compression == kRle8 ? 8 : 4;
    layout.width = 4;
    layout.height = c.height;
    // Some codes use indices past these two entries. Those read as black and are no reason for a
    // refusal.
    layout.coloursUsed = 2;
    layout.palette = {{1, 2, 3}, {4, 5, 6}};
    layout.codes = c.codes;
    EXPECT_EQ(RefusalOf(layout.Bytes()), NotValid(c.reason)) << c.name;
  }
  // Each kind of code belongs to its own bit depth.
  BmpLayout swapped = testing::RunLength8Twins().coded;
  // Only the depth changes; the codes themselves are still valid for their own kind.
  swapped.bitsPerPixel = 4;
  EXPECT_EQ(RefusalOf(swapped.Bytes()), NotValid("RLE8 compression with 4 bits per pixel"));
  swapped = testing::RunLength4Twins().coded;
  swapped.bitsPerPixel = 8;
  EXPECT_EQ(RefusalOf(swapped.Bytes()), NotValid("RLE4 compression with 8 bits per pixel"));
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
  // The layout has no rows, so the pixel offset it computed is the end of the palette, just where
  // these bytes land. A row is 8192 / 8 = 1024 bytes, needing no padding; the 4,195,328 bytes
  // would decode to 100,687,872.
  bytes.append(std::size_t{8192} / 8 * 4097, '\x55');
  EXPECT_THROW(DecodeBitmapFile(bytes), Failure);
}

TEST(BitmapFileEncode, WritesA24BitBottomUpFileThatDecodesToTheSamePicture) {
  // Five pixels a row force a byte of padding, and the pattern changes from row to row, so rows
  // stored in the wrong order would show.
  const Bitmap picture = PatternPicture(5, 3);
  const std::string bytes = EncodeBitmapFile(picture);

  const std::size_t stride = 16;  // 15 bytes of pixels padded to a multiple of four
  // Asserted, since the reads below index into the file at fixed offsets.
  ASSERT_EQ(bytes.size(), 54 + stride * 3);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  // Reads an n-byte little-endian number, starting from its last and most significant byte.
  auto le = [&](std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  EXPECT_EQ(le(2, 4), bytes.size());
  EXPECT_EQ(le(10, 4), 54u);
  EXPECT_EQ(le(14, 4), 40u);
  EXPECT_EQ(le(18, 4), 5u);
  // The height is positive, which is what declares the rows to be stored bottom-up.
  EXPECT_EQ(le(22, 4), 3u);
  EXPECT_EQ(le(28, 2), 24u);
  EXPECT_EQ(le(30, 4), 0u);
  // The bottom row is stored first.
  EXPECT_EQ(bytes.substr(54, 15),
            std::string(reinterpret_cast<const char*>(picture.ScanLine(2)), 15));

  const Bitmap decoded = DecodeBitmapFile(bytes);
  EXPECT_EQ(decoded, picture);
  // Encoding again must give identical bytes, padding included, so the padding cannot hold
  // leftover memory contents.
  EXPECT_EQ(EncodeBitmapFile(decoded), bytes);
}

}  // namespace
}  // namespace charcell
