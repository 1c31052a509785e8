#include "platform/GreyLevels.h"

#include "platform/PictureLimits.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace charcell {

Bitmap BitmapOfGreyLevels(const GreyLevels& grey) {
  // The sizes in locals: a byte written through a pointer might otherwise be
  // the width, to be read again from memory at every pixel.
  const int width = grey.width;
  const int height = grey.height;
  Bitmap picture = NewPicture(width, height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* level = grey.Row(y);
    std::uint8_t* pixel = picture.ScanLine(y);
    // Each pixel is written as four equal bytes, the fourth the next pixel's
    // first, which that pixel overwrites: one store in any byte order, where
    // three byte stores, each of which might alias the levels, kept the loop
    // from running free.
    int x = 0;
    for (; x + 1 < width; ++x, pixel += 3) {
      const std::uint32_t word = level[x] * 0x01010101u;
      std::memcpy(pixel, &word, 4);
    }
    for (; x < width; ++x, pixel += 3) pixel[0] = pixel[1] = pixel[2] = level[x];
  }
  return picture;
}

PictureSize SizeOf(const HeldPicture& picture) {
  if (const auto* grey = std::get_if<GreyLevels>(&picture)) return {grey->width, grey->height};
  const Bitmap& bitmap = std::get<Bitmap>(picture);
  return {bitmap.Width(), bitmap.Height()};
}

Bitmap BitmapOf(const HeldPicture& picture) {
  if (const auto* grey = std::get_if<GreyLevels>(&picture)) return BitmapOfGreyLevels(*grey);
  return std::get<Bitmap>(picture);
}

std::optional<GreyLevels> GreyLevelsOf(const Bitmap& picture) {
  GreyLevels grey{picture.Width(), picture.Height(), {}};
  grey.levels.reserve(static_cast<std::size_t>(grey.width) * static_cast<std::size_t>(std::max(grey.height, 0)));
  for (int y = 0; y < grey.height; ++y) {
    const std::uint8_t* pixel = picture.ScanLine(y);
    for (int x = 0; x < grey.width; ++x, pixel += 3) {
      if (pixel[0] != pixel[1] || pixel[0] != pixel[2]) return std::nullopt;
      grey.levels.push_back(pixel[0]);
    }
  }
  return grey;
}

}  // namespace charcell
