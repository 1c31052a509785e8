/*
 * Turns a picture's rows into one grey byte per pixel, packed row after row without padding.
 * Single-channel rows go through a 256-entry table built from GreyLevel, wider pixels through
 * GreyLevel itself, so both agree.
 */
#include "imaging/PictureGreyLevels.h"

#include "imaging/GreyLevel.h"

#include <array>
#include <cstdint>

namespace charcell {
namespace {

std::array<std::uint8_t, 256> LevelsOfGreyPixels() {
  std::array<std::uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(GreyLevel(v, v, v));
  return table;
}

}  // namespace

const std::array<std::uint8_t, 256>& GreyPixelLevels() {
  // Built on the first call; later calls, from whichever thread, get the same finished table.
  static const std::array<std::uint8_t, 256> table = LevelsOfGreyPixels();
  return table;
}

GreyLevels PictureGreyLevels(const PixelRows& picture) {
  if (picture.Empty()) return {};
  GreyLevels grey{picture.width, picture.height, {}};
  // The width is widened before the multiplication, so a large picture's pixel count cannot
  // overflow int.
  grey.levels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  std::uint8_t* out = grey.levels.data();
  const std::array<std::uint8_t, 256>& table = GreyPixelLevels();
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* row = picture.Row(y);
    if (picture.channels == 1) {
      for (int x = 0; x < picture.width; ++x) *out++ = table[row[x]];
      continue;
    }
    for (int x = 0; x < picture.width; ++x, row += picture.channels)
      *out++ = static_cast<std::uint8_t>(GreyLevel(row[0], row[1], row[2]));
  }
  return grey;
}

}  // namespace charcell
