#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace charcell {

// A picture of three bytes per pixel, stored blue, green, red, row 0 at the top,
// each row padded to a multiple of four bytes as in a bitmap file, the rows one
// after another. Copies are independent: a write through ScanLine never reaches
// another copy.
class Bitmap {
 public:
  Bitmap() = default;
  // A white picture; sizes below one make an empty one.
  Bitmap(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  std::uint8_t* ScanLine(int row) { return pixels_.data() + static_cast<std::size_t>(row) * stride_; }
  const std::uint8_t* ScanLine(int row) const { return pixels_.data() + static_cast<std::size_t>(row) * stride_; }

  // The same size and the same pixels; the padding is not compared.
  friend bool operator==(const Bitmap& a, const Bitmap& b);

 private:
  int width_ = 0;
  int height_ = 0;
  std::size_t stride_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace charcell
