#pragma once

#include "platform/Bitmap.h"
#include "platform/Failure.h"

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

// The side of the largest square within the limit (5792): the limit as people
// picture it. Every picture past the limit has more pixels than this square.
inline constexpr std::int64_t kMaxSquareSide = [] {
  std::int64_t side = 0;
  while ((side + 1) * (side + 1) <= kMaxPicturePixels) ++side;
  return side;
}();

// The refusal of a picture of width x height pixels (each at least one) past
// the limit, the same whatever its format, with the limit and the remedy.
Failure PictureTooLarge(std::int64_t width, std::int64_t height);

// The most scans a JPEG file may have. A progressive file may repeat scans
// over the whole picture at will, each costing time in proportion to its
// pixels; sensible encoders write about ten, elaborate scripts a few hundred.
inline constexpr int kMaxJpegScans = 500;

// A blank picture for a decoder to fill; throws when the memory cannot be had.
Bitmap NewPicture(int width, int height);

}  // namespace charcell
