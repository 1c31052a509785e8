#pragma once

#include "workspace/FloatPlane.h"

namespace charcell {

// The ink's mass, centroid and second central moments of each axis, pixel x
// covering [x, x + 1): each sum, pixel by pixel in double as written, then
// divided by the mass. No ink (mass 0) leaves the rest 0.
struct InkMoments {
  double mass = 0;
  double centreX = 0, centreY = 0;
  double varianceX = 0, varianceY = 0;
};
InkMoments MomentsOfInk(const FloatPlane& ink);

// The ink moved and scaled into a size x size square by its moments: its
// centroid to the square's centre, 4 sqrt(second central moment) of each axis
// as that axis' extent, the longer extent spanning the square and the shorter
// AdaptiveAspect of it; sampled bilinearly, each axis smoothed first by a
// Gaussian of deviation 0.5 / scale source pixels where it shrinks below 0.7.
// No ink gives a square of 0; an extent below one pixel counts as one.
FloatPlane MomentNormalised(const FloatPlane& ink, int size);

}  // namespace charcell
