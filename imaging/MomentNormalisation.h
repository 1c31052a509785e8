#pragma once

#include "workspace/FloatPlane.h"

namespace charcell {

// The ink moved and scaled into a size x size square by its moments: its
// centroid to the square's centre, 4 sqrt(second central moment) of each axis
// as that axis' extent, the longer extent spanning the square and the shorter
// AdaptiveAspect of it; sampled bilinearly, each axis smoothed first by a
// Gaussian of deviation 0.5 / scale source pixels where it shrinks below 0.7.
// No ink gives a square of 0; an extent below one pixel counts as one.
FloatPlane MomentNormalised(const FloatPlane& ink, int size);

}  // namespace charcell
