#pragma once

#include "platform/Bitmap.h"

namespace charcell {

// Thins the black strokes of a picture, in place, down to lines about one
// pixel wide: 15 passes of four parallel sub-passes. A pixel is black when its
// blue byte is 0. Each sub-pass decides every pixel on the picture as it stood
// when the sub-pass began and turns the deleted ones white (255 in all three
// bytes); every other pixel keeps its bytes. The outermost rows and columns
// are never tested, so a picture less than 3 pixels wide or high is left as
// it is.
void ThinBitmap(Bitmap& picture);

}  // namespace charcell
