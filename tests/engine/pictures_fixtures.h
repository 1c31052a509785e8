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
// to a wrong value on purpose. Rows are given in file order, unpadded.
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
    PutLe(out, 2, static_cast<std::uint32_t>(out.size()), 4);
    return out;
  }
};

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
