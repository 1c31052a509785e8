#include "app/ShownPicture.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace charcell {
namespace {

// Where each shown pixel's share of the picture begins along one side, and
// where the last ends: never an empty share, so that an enlarged side repeats
// its pixels.
std::vector<int> Shares(int pictureSide, int shownSide) {
  std::vector<int> begins(static_cast<std::size_t>(shownSide) + 1);
  for (int i = 0; i <= shownSide; ++i)
    begins[static_cast<std::size_t>(i)] =
        static_cast<int>(static_cast<std::int64_t>(i) * pictureSide / shownSide);
  return begins;
}

}  // namespace

QSize ShownSize(QSize picture, QSize box, Enlarge enlarge) {
  if (picture.isEmpty()) return picture;
  if (picture.width() > box.width() || picture.height() > box.height())
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  if (enlarge == Enlarge::TinyPictures && picture.width() < kTinySide && picture.height() < kTinySide) {
    const int factor = std::min(box.width() / picture.width(), box.height() / picture.height());
    return picture * factor;
  }
  return picture;
}

QSize StretchedSize(QSize picture, QSize box) {
  return picture.width() >= box.width() && picture.height() >= box.height() ? box : picture;
}

QImage PictureAtSize(const Bitmap& picture, QSize size) {
  if (picture.Empty() || size.isEmpty()) return {};
  const std::vector<int> columns = Shares(picture.Width(), size.width());
  const std::vector<int> rows = Shares(picture.Height(), size.height());
  QImage shown(size, QImage::Format_BGR888);
  std::vector<std::uint64_t> sums(3 * static_cast<std::size_t>(size.width()));
  for (int row = 0; row < size.height(); ++row) {
    const int top = rows[static_cast<std::size_t>(row)];
    const int bottom = std::max(rows[static_cast<std::size_t>(row) + 1], top + 1);
    std::fill(sums.begin(), sums.end(), 0);
    for (int y = top; y < bottom; ++y) {
      const std::uint8_t* pixel = picture.ScanLine(y);
      std::uint64_t* sum = sums.data();
      for (int column = 0; column < size.width(); ++column, sum += 3) {
        const int left = columns[static_cast<std::size_t>(column)];
        const int right = std::max(columns[static_cast<std::size_t>(column) + 1], left + 1);
        std::uint32_t blue = 0, green = 0, red = 0;
        for (const std::uint8_t *p = pixel + 3 * left, *end = pixel + 3 * right; p != end; p += 3) {
          blue += p[0];
          green += p[1];
          red += p[2];
        }
        sum[0] += blue;
        sum[1] += green;
        sum[2] += red;
      }
    }
    std::uint8_t* out = shown.scanLine(row);
    const std::uint64_t* sum = sums.data();
    for (int column = 0; column < size.width(); ++column, sum += 3, out += 3) {
      const int left = columns[static_cast<std::size_t>(column)];
      const int right = std::max(columns[static_cast<std::size_t>(column) + 1], left + 1);
      const std::uint64_t count = static_cast<std::uint64_t>(bottom - top) * static_cast<std::uint64_t>(right - left);
      for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return shown;
}

bool ShownBitmap::Changes(const Bitmap& picture, QSize size) {
  const auto pixels = [](const Bitmap& bitmap) { return bitmap.Empty() ? nullptr : bitmap.ScanLine(0); };
  if (shown_ && size == size_ && picture.Width() == picture_.Width() && picture.Height() == picture_.Height() &&
      pixels(picture) == pixels(picture_))
    return false;
  picture_ = picture;
  size_ = size;
  shown_ = true;
  return true;
}

}  // namespace charcell
