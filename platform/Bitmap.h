#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace charcell {

// A picture of three bytes per pixel, stored blue, green, red, row 0 at the top,
// each row padded to a multiple of four bytes as in a bitmap file, the rows one
// after another. Copies share their pixels until one of them is written to
// (the views and the workspace hold the same picture several times over), so a
// write through ScanLine never reaches another copy; as with any container, one
// copy is not to be used by two threads at once.
class Bitmap {
 public:
  Bitmap() = default;
  // A white picture; sizes below one make an empty one.
  Bitmap(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  // For writing: the pixels become this copy's own first.
  std::uint8_t* ScanLine(int row) {
    if (pixels_.use_count() > 1) TakeOwnPixels();
    return pixels_->data() + static_cast<std::size_t>(row) * stride_;
  }
  const std::uint8_t* ScanLine(int row) const { return pixels_->data() + static_cast<std::size_t>(row) * stride_; }

  // The same size and the same pixels; the padding is not compared.
  friend bool operator==(const Bitmap& a, const Bitmap& b);

 private:
  void TakeOwnPixels();

  int width_ = 0;
  int height_ = 0;
  std::size_t stride_ = 0;
  std::shared_ptr<std::vector<std::uint8_t>> pixels_;
};

}  // namespace charcell
