#pragma once

#include "platform/Bitmap.h"
#include "platform/GreyLevels.h"

#include <cstddef>
#include <cstdint>

namespace charcell {

// The rows of a picture where they are stored, for reading its pixels in
// place: a 24-bit picture's (three bytes a pixel, blue first), grey levels'
// (one), or a 24-bit bitmap file's own, which may be stored bottom-up.
struct PixelRows {
  int width = 0;
  int height = 0;
  int channels = 3;
  const std::uint8_t* top = nullptr;  // row 0
  std::ptrdiff_t step = 0;            // from a row to the one below it; negative when stored bottom-up

  const std::uint8_t* Row(int y) const { return top + static_cast<std::ptrdiff_t>(y) * step; }
  bool Empty() const { return width <= 0 || height <= 0; }
};

inline PixelRows PixelRowsOf(const Bitmap& picture) {
  if (picture.Empty()) return {};
  const std::ptrdiff_t step = picture.Height() > 1 ? picture.ScanLine(1) - picture.ScanLine(0) : 0;
  return {picture.Width(), picture.Height(), 3, picture.ScanLine(0), step};
}

inline PixelRows PixelRowsOf(const GreyLevels& grey) {
  if (grey.Empty()) return {};
  return {grey.width, grey.height, 1, grey.levels.data(), grey.width};
}

}  // namespace charcell
