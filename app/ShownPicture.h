#pragma once

#include <QPixmap>
#include <QSize>

class QImage;

namespace charcell {

// How a view shows a picture that does not suit its box: one larger than the
// box is scaled down to fit it, smoothly, keeping its proportions; one that is
// tiny (both sides under kTinySide) is enlarged by the largest whole factor
// that fits, pixel for pixel, so that its pixels can be seen. Anything else is
// shown as it is. The workspace keeps the real pixels either way.
inline constexpr int kTinySide = 64;
enum class Enlarge { TinyPictures, Never };

QSize ShownSize(QSize picture, QSize box, Enlarge enlarge);
QPixmap ShownPicture(const QImage& picture, QSize box, Enlarge enlarge);

}  // namespace charcell
