#pragma once

#include "platform/Bitmap.h"

#include <QImage>

namespace charcell {

// The picture as a QImage of its own (Format_BGR888), for Qt to show or paint.
QImage ImageOfBitmap(const Bitmap& picture);

// Any QImage, converted to three bytes per pixel; a null image gives an empty
// picture.
Bitmap BitmapOfImage(const QImage& image);

}  // namespace charcell
