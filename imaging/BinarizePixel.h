#pragma once

#include "imaging/GreyLevel.h"

namespace charcell {

// White (255) when the pixel's grey level is above the threshold, black (0)
// otherwise: a level equal to the threshold is black.
inline int BinarizePixel(int blue, int green, int red, int threshold) {
  return GreyLevel(blue, green, red) > threshold ? 255 : 0;
}

}  // namespace charcell
