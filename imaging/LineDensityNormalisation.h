#pragma once

#include "workspace/FloatPlane.h"

namespace charcell {

// Nonlinear normalisation by line density: the box around the ink (every
// pixel above 0) resampled so that its horizontal and vertical line densities
// become even. Along a row, each pixel of a run of paper between two runs of
// ink has density 1 / the run's length, every other pixel 0, and every pixel
// gets 0.05 more; a column's density is the sum over the box's rows (and a
// row's, the same over columns with vertical runs). The box then takes the
// sides MapAspect gives within size - 4, centred (a margin of 2), sampled
// bilinearly where the equalised positions fall. No ink gives a square of 0.
FloatPlane LineDensityNormalised(const FloatPlane& ink, int size);

}  // namespace charcell
