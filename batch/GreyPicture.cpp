#include "batch/GreyPicture.h"

#include "platform/PictureLimits.h"

#include <cstddef>

namespace charcell {

Bitmap GreyPicture(int width, int height, std::span<const std::uint8_t> levels) {
  Bitmap picture = NewPicture(width, height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* level = levels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    std::uint8_t* pixel = picture.ScanLine(y);
    for (int x = 0; x < width; ++x, pixel += 3) pixel[0] = pixel[1] = pixel[2] = level[x];
  }
  return picture;
}

}  // namespace charcell
