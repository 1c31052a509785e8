#pragma once

#include "platform/Bitmap.h"

#include <QImage>
#include <QSize>

namespace charcell {

// How a view shows a picture that does not suit its box: one larger than the
// box is scaled down to fit it, keeping its proportions; one that is tiny
// (both sides under kTinySide) is enlarged by the largest whole factor that
// fits, pixel for pixel, so that its pixels can be seen. Anything else is
// shown as it is. The workspace keeps the real pixels either way.
inline constexpr int kTinySide = 64;
enum class Enlarge { TinyPictures, Never };

QSize ShownSize(QSize picture, QSize box, Enlarge enlarge);

// The size at which to hand a picture to a view that stretches it to its
// box: the box's, when the picture is at least as large both ways, so that
// the view has nothing left to scale; the picture's own otherwise.
QSize StretchedSize(QSize picture, QSize box);

// The picture at the given size, straight from its pixels: each pixel shown
// is the mean of the picture's pixels it covers, or, when enlarged, a copy of
// the one it lies in. One pass over the picture, so that a photo of many
// million pixels is shown at once rather than converted whole and then
// scaled.
QImage PictureAtSize(const Bitmap& picture, QSize size);

// What a view last showed. A copy shares its picture's pixels, and a picture
// written to while they are shared gets pixels of its own: a picture whose
// pixels are still those kept here is unchanged, and needs no drawing again.
class ShownBitmap {
 public:
  // Whether the view must be drawn to show this picture at this size; if so
  // it is kept as what the view shows.
  bool Changes(const Bitmap& picture, QSize size);
  void Forget() { shown_ = false; }

 private:
  Bitmap picture_;
  QSize size_;
  bool shown_ = false;
};

}  // namespace charcell
