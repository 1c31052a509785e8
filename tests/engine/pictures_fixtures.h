#pragma once

// Small builders and a temporary folder shared by the picture-file tests.

#include "platform/Bitmap.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace charcell::testing {

// A fresh folder per test, removed afterwards.
class PictureFolder : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    WriteFileBytes(dir_ / name, bytes);
    return Path(name);
  }

  TempDir folder_;
  const std::filesystem::path& dir_ = folder_.path();
};

inline void PutLe(std::string& out, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A BMP file put together field by field, so that each header field can be set
// to a wrong value on purpose. Rows are given in file order, unpadded; run-length
// codes follow them exactly as given.
struct BmpLayout {
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint16_t bitsPerPixel = 24;
  std::uint32_t compression = 0;
  std::uint32_t headerSize = 40;
  std::uint16_t planes = 1;
  std::uint32_t coloursUsed = 0;
  std::vector<std::uint32_t> masks;                // red, green, blue
  std::vector<std::vector<std::uint8_t>> palette;  // blue, green, red per entry
  std::vector<std::vector<std::uint8_t>> rows;
  std::vector<std::uint8_t> codes;
  std::optional<std::uint32_t> pixelOffset;  // computed when not given

  std::string Bytes() const {
    const bool core = headerSize == 12;
    std::string out(14 + headerSize, '\0');
    out[0] = 'B';
    out[1] = 'M';
    PutLe(out, 14, headerSize, 4);
    if (core) {
      PutLe(out, 18, static_cast<std::uint32_t>(width), 2);
      PutLe(out, 20, static_cast<std::uint32_t>(height), 2);
      PutLe(out, 22, planes, 2);
      PutLe(out, 24, bitsPerPixel, 2);
    } else {
      if (out.size() < 54) out.resize(54, '\0');  // room for the fields of the 40-byte header
      PutLe(out, 18, static_cast<std::uint32_t>(width), 4);
      PutLe(out, 22, static_cast<std::uint32_t>(height), 4);
      PutLe(out, 26, planes, 2);
      PutLe(out, 28, bitsPerPixel, 2);
      PutLe(out, 30, compression, 4);
      PutLe(out, 46, coloursUsed, 4);
    }
    for (std::size_t i = 0; i < masks.size(); ++i) {
      const std::size_t at = 54 + 4 * i;
      if (out.size() < at + 4) out.resize(at + 4, '\0');
      PutLe(out, at, masks[i], 4);
    }
    for (const auto& entry : palette) {
      out.append(reinterpret_cast<const char*>(entry.data()), 3);
      if (!core) out.push_back('\0');
    }
    PutLe(out, 10, pixelOffset.value_or(static_cast<std::uint32_t>(out.size())), 4);
    for (const auto& row : rows) {
      std::string stored(row.begin(), row.end());
      stored.resize((stored.size() + 3) / 4 * 4, '\0');
      out += stored;
    }
    out.append(codes.begin(), codes.end());
    PutLe(out, 2, static_cast<std::uint32_t>(out.size()), 4);
    return out;
  }
};

// A palette picture given as palette indices, one line a row in file order
// (the bottom line first), stored uncompressed in 4 or 8 bits.
inline BmpLayout StoredIndices(std::uint16_t bits, std::vector<std::vector<std::uint8_t>> palette,
                               const std::vector<std::vector<std::uint8_t>>& lines) {
  BmpLayout layout;
  layout.bitsPerPixel = bits;
  layout.width = static_cast<std::int32_t>(lines.front().size());
  layout.height = static_cast<std::int32_t>(lines.size());
  layout.coloursUsed = static_cast<std::uint32_t>(palette.size());
  layout.palette = std::move(palette);
  for (const auto& line : lines) {
    if (bits == 8) {
      layout.rows.push_back(line);
      continue;
    }
    std::vector<std::uint8_t> packed((line.size() + 1) / 2, 0);
    for (std::size_t x = 0; x < line.size(); ++x) packed[x / 2] |= line[x] << (x % 2 == 0 ? 4 : 0);
    layout.rows.push_back(packed);
  }
  return layout;
}

// The same palette picture twice: with the format's run-length codes, using
// every kind of code (encoded and absolute runs, padded and not, end of line,
// delta, an early end of bitmap), and uncompressed. Palette entry 0 is light
// so that the pixels the codes leave out show; one index lies past the palette.
struct RunLengthTwins {
  BmpLayout coded;
  BmpLayout plain;
};

inline std::vector<std::vector<std::uint8_t>> TwinsPalette(int colours) {
  const std::vector<std::vector<std::uint8_t>> all = {
      {200, 190, 180}, {10, 20, 30}, {240, 240, 240}, {60, 50, 40},
      {120, 130, 140}, {30, 200, 90}, {5, 5, 90},     {250, 10, 10}};
  return {all.begin(), all.begin() + colours};
}

inline RunLengthTwins RunLength8Twins() {
  const std::vector<std::vector<std::uint8_t>> lines = {
      {1, 1, 1, 2, 3, 4, 5},  // encoded run, absolute run of 3 padded to 4 bytes, encoded run
      {5, 4, 9, 2, 0, 0, 0},  // absolute run of 4 with index 9 past the palette, early end of line
      {3, 3, 0, 0, 0, 0, 0},  // encoded run, then a delta 2 right and 1 up
      {0, 0, 0, 0, 2, 2, 2},  // encoded run where the delta landed, end of bitmap
  };
  RunLengthTwins twins{StoredIndices(8, TwinsPalette(6), lines), StoredIndices(8, TwinsPalette(6), lines)};
  twins.coded.rows.clear();
  twins.coded.compression = 1;
  twins.coded.codes = {3, 1, 0, 3, 2, 3, 4, 0, 1, 5, 0, 0,  //
                       0, 4, 5, 4, 9, 2, 0, 0,              //
                       2, 3, 0, 2, 2, 1,                    //
                       3, 2, 0, 1};
  return twins;
}

inline RunLengthTwins RunLength4Twins() {
  const std::vector<std::vector<std::uint8_t>> lines = {
      {1, 2, 1, 2, 3, 4, 5},   // encoded run of 4 from two nibbles, absolute run of 3 in 2 bytes
      {6, 7, 1, 2, 3, 0, 0},   // absolute run of 5 in 3 bytes padded to 4, then a delta 1 right and 1 up
      {0, 0, 0, 0, 0, 0, 15},  // encoded run of 1 with index 15 past the palette
      {7, 1, 7, 0, 0, 0, 0},   // encoded run of 3, end of bitmap
  };
  RunLengthTwins twins{StoredIndices(4, TwinsPalette(8), lines), StoredIndices(4, TwinsPalette(8), lines)};
  twins.coded.rows.clear();
  twins.coded.compression = 2;
  twins.coded.codes = {4, 0x12, 0, 3, 0x34, 0x50, 0, 0,         //
                       0, 5, 0x67, 0x12, 0x30, 0, 0, 2, 1, 1,  //
                       1, 0xF0, 0, 0,                          //
                       3, 0x71, 0, 1};
  return twins;
}

// A picture whose every byte differs from its neighbours' in a known way.
inline Bitmap PatternPicture(int width, int height) {
  Bitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<std::uint8_t>(x * 7 + y);
      row[3 * x + 1] = static_cast<std::uint8_t>(y * 5 + 3);
      row[3 * x + 2] = static_cast<std::uint8_t>(x + y * 11 + 100);
    }
  }
  return picture;
}

// A smooth picture, which survives JPEG compression within a few levels.
inline Bitmap SmoothPicture(int width, int height) {
  Bitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<std::uint8_t>(40 + 150 * x / width);
      row[3 * x + 1] = static_cast<std::uint8_t>(60 + 120 * y / height);
      row[3 * x + 2] = static_cast<std::uint8_t>(200 - 100 * (x + y) / (width + height));
    }
  }
  return picture;
}

// The largest difference between two pictures of the same size, byte by byte.
inline int LargestDifference(const Bitmap& a, const Bitmap& b) {
  int largest = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int i = 0; i < 3 * a.Width(); ++i) {
      largest = std::max(largest, std::abs(int{a.ScanLine(y)[i]} - int{b.ScanLine(y)[i]}));
    }
  }
  return largest;
}

// The three bytes of pixel (x, y).
inline std::vector<int> PixelBytes(const Bitmap& picture, int x, int y) {
  const std::uint8_t* p = picture.ScanLine(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

}  // namespace charcell::testing
