#pragma once

#include "workspace/FloatPlane.h"

#include <span>
#include <vector>

namespace charcell {

// What one output column (or row) of a resampled plane takes from the
// source's pixels along that axis: weights for the pixels from `first` on.
// Resampling by a pair of them (columns and rows) is separable, and reads
// only the pixels some weight falls on, however large the source.
struct AxisTaps {
  int first = 0;
  std::vector<double> weights;
};

// The taps of a bilinear sample at `position` (in pixel indices: pixel i's
// centre is i) of an axis of `length` pixels, the pixels beyond it being
// paper (0). With sigma > 0 the axis is first smoothed by a Gaussian of that
// deviation (in source pixels, cut at 3 sigma and summing to 1), as a
// shrinking resampling needs not to alias.
AxisTaps BilinearTaps(double position, int length, double sigma);

// The plane whose pixel (u, v) is sum over x, y of columns[u](x) rows[v](y)
// source(x, y): its width is columns.size(), its height rows.size().
FloatPlane ResampleByTaps(const FloatPlane& source, std::span<const AxisTaps> columns,
                          std::span<const AxisTaps> rows);

}  // namespace charcell
