#pragma once

#include "platform/Bitmap.h"

#include <cstdint>

namespace charcell {

// The largest picture a decoder accepts, counted in pixels: about 100 MB once
// held at three bytes per pixel. File headers are checked against it before any
// pixel memory is asked for, so a header that lies about its size costs nothing.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 25;

inline bool WithinPictureLimit(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxPicturePixels && height <= kMaxPicturePixels &&
         width * height <= kMaxPicturePixels;
}

// A blank picture for a decoder to fill; throws when the memory cannot be had.
Bitmap NewPicture(int width, int height);

}  // namespace charcell
