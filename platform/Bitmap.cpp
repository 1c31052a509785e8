/*
 * Allocates the pixels of a picture, separates them from other copies before a write, and compares
 * pictures.
 */
#include "platform/Bitmap.h"

#include <cstring>

namespace charcell {

Bitmap::Bitmap(int width, int height) {
  if (width < 1 || height < 1) return;
  width_ = width;
  height_ = height;
  // Rounds the row up to a multiple of four: width 5 needs 15 bytes, and (15 + 3) & ~3 gives 16.
  stride_ = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  pixels_ = std::make_shared<std::vector<std::uint8_t>>(stride_ * static_cast<std::size_t>(height), 0xFF);
}

void Bitmap::TakeOwnPixels() { pixels_ = std::make_shared<std::vector<std::uint8_t>>(*pixels_); }

bool operator==(const Bitmap& a, const Bitmap& b) {
  if (a.width_ != b.width_ || a.height_ != b.height_) return false;
  // Also settles two empty pictures, whose pixel pointers are both null, before the loop could
  // follow them.
  if (a.pixels_ == b.pixels_) return true;
  for (int y = 0; y < a.height_; ++y) {
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), static_cast<std::size_t>(a.width_) * 3) != 0) return false;
  }
  return true;
}

}  // namespace charcell
