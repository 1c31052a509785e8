#pragma once

#include "imaging/VectorLanes.h"
#include "workspace/FloatPlane.h"

#include <cstddef>
#include <span>
#include <vector>

namespace charcell {

// What each output column (or row) of a resampled plane takes from the
// source's pixels along that axis: output k weighs the pixels from First(k)
// on by Weights(k). Resampling by a pair of them (columns and rows) is
// separable, and reads only the pixels some weight falls on, however large
// the source. The outputs' weights lie end to end in one array.
class AxisTaps {
 public:
  std::size_t size() const { return first_.size(); }
  int First(std::size_t k) const { return first_[k]; }
  std::span<const double> Weights(std::size_t k) const {
    return std::span(weights_).subspan(start_[k], start_[k + 1] - start_[k]);
  }

  // The next output: a bilinear sample at `position` (in pixel indices:
  // pixel i's centre is i) of an axis of `length` pixels, the pixels beyond
  // it being paper (0), the axis first smoothed by `kernel` (from
  // SmoothingKernel, of odd length, centred).
  void AddBilinear(double position, int length, std::span<const double> kernel);
  // The next output takes nothing: it is paper.
  void AddPaper();

 private:
  std::vector<int> first_;
  std::vector<std::size_t> start_{0};
  std::vector<double> weights_;
};

// The weights of a Gaussian of deviation sigma (in source pixels), cut at 3
// sigma and summing to 1: what an axis is smoothed by before a shrinking
// resampling, so that it does not alias. {1} for sigma 0, no smoothing.
// Worked out once an axis, not once a tap: it is the same for each.
std::vector<double> SmoothingKernel(double sigma);

// The plane whose pixel (u, v) is sum over x, y of columns[u](x) rows[v](y)
// source(x, y): its width is columns.size(), its height rows.size(). Every
// lane path gives the same values, bit for bit.
FloatPlane ResampleByTaps(const FloatPlane& source, const AxisTaps& columns, const AxisTaps& rows,
                          VectorLanes lanes = VectorLanes::WhereAvailable);

}  // namespace charcell
