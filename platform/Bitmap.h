#pragma once

#include <QImage>

#include <cstdint>

namespace charcell {

// A picture of three bytes per pixel, stored blue, green, red, row 0 at the top.
// Copies are independent: a write through ScanLine never reaches another copy.
class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height);
  // Takes any QImage and converts it to three bytes per pixel.
  static Bitmap fromImage(const QImage& image);

  int Width() const { return image_.width(); }
  int Height() const { return image_.height(); }
  bool Empty() const { return image_.isNull() || image_.width() == 0 || image_.height() == 0; }

  std::uint8_t* ScanLine(int row) { return image_.scanLine(row); }
  const std::uint8_t* ScanLine(int row) const { return image_.constScanLine(row); }

  const QImage& image() const { return image_; }

  friend bool operator==(const Bitmap& a, const Bitmap& b) { return a.image_ == b.image_; }

 private:
  QImage image_;
};

}  // namespace charcell
