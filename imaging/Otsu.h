#pragma once

#include "platform/Bitmap.h"

namespace charcell {

// The threshold 0 to 255 that minimises the plain (unweighted) sum of the two
// class variances of the picture's blue bytes. The picture must hold at least
// one pixel.
int OtsuThreshold(const Bitmap& picture);

}  // namespace charcell
