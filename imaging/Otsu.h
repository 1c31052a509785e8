#pragma once

#include "imaging/VectorLanes.h"
#include "platform/Bitmap.h"
#include "platform/GreyLevels.h"

namespace charcell {

// The threshold 0 to 255 that minimises the plain (unweighted) sum of the two
// class variances of the picture's blue bytes. The picture must hold at least
// one pixel: an empty one is refused with std::invalid_argument. Both ways of
// `lanes` give the same threshold.
int OtsuThreshold(const Bitmap& picture, VectorLanes lanes = VectorLanes::WhereAvailable);
// The same threshold for the picture these levels widen to (each level its
// pixel's three bytes), counted from the levels themselves.
int OtsuThreshold(const GreyLevels& picture, VectorLanes lanes = VectorLanes::WhereAvailable);

}  // namespace charcell
