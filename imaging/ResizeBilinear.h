#pragma once

#include "platform/Bitmap.h"

namespace charcell {

// Fills every pixel of the destination from the source by bilinear
// interpolation; the destination's size sets the scale. Reads only inside the
// source, writes only inside the destination, and does nothing when either is
// empty.
void ResizeBilinear(const Bitmap& source, Bitmap& destination);

}  // namespace charcell
