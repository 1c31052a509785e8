#include "imaging/AxisTaps.h"

#include "imaging/AxisTapsLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace charcell {
namespace {

// Where a plane's ink lies: which rows hold any, and the columns from the
// leftmost to the rightmost ink. A character is mostly paper; the
// resampling's sums skip the terms that paper makes, each of which is an
// exact +0 that leaves a sum as it was, so the values are those of the sums
// over every pixel, bit for bit.
struct InkExtent {
  int left = 0, right = -1;  // inclusive; right < left when there is no ink
  std::vector<char> rowHasInk;
};

InkExtent InkExtentOf(const FloatPlane& plane) {
  using FourFloats = float __attribute__((vector_size(4 * sizeof(float))));
  using FourMasks = int __attribute__((vector_size(4 * sizeof(int))));
  InkExtent extent;
  extent.rowHasInk.assign(static_cast<std::size_t>(plane.height), 0);
  // Every pixel looked at once, four at a step, with no branch on what it holds.
  std::vector<int> columnHasInk(static_cast<std::size_t>(plane.width) + 3, 0);
  for (int y = 0; y < plane.height; ++y) {
    const float* line = &plane.values[static_cast<std::size_t>(y) * plane.width];
    FourMasks row{};
    int x = 0;
    for (; x + 4 <= plane.width; x += 4) {
      FourFloats v;
      std::memcpy(&v, line + x, sizeof v);
      const FourMasks ink = v != 0;
      FourMasks column;
      std::memcpy(&column, &columnHasInk[static_cast<std::size_t>(x)], sizeof column);
      column |= ink;
      std::memcpy(&columnHasInk[static_cast<std::size_t>(x)], &column, sizeof column);
      row |= ink;
    }
    for (; x < plane.width; ++x) {
      const int ink = line[x] != 0;
      columnHasInk[static_cast<std::size_t>(x)] |= ink;
      row[0] |= ink;
    }
    extent.rowHasInk[static_cast<std::size_t>(y)] = (row[0] | row[1] | row[2] | row[3]) != 0;
  }
  extent.left = plane.width;
  for (int x = 0; x < plane.width; ++x) {
    if (!columnHasInk[static_cast<std::size_t>(x)]) continue;
    extent.left = std::min(extent.left, x);
    extent.right = x;
  }
  return extent;
}

}  // namespace

namespace kernels {

void SumWeightedLinesPlain(const WeightedLines& at) { SumWeightedLines<2>(at); }

}  // namespace kernels

std::vector<double> SmoothingKernel(double sigma) {
  const int radius = sigma > 0 ? static_cast<int>(std::ceil(3 * sigma)) : 0;
  std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1), 1.0);
  if (radius == 0) return kernel;
  double sum = 0;
  for (int k = -radius; k <= radius; ++k)
    sum += kernel[static_cast<std::size_t>(k + radius)] = std::exp(-0.5 * k * k / (sigma * sigma));
  for (double& w : kernel) w /= sum;
  return kernel;
}

void AxisTaps::AddBilinear(double position, int length, std::span<const double> kernel) {
  const double base = std::floor(position);
  const double fraction = position - base;
  const int left = static_cast<int>(base);
  const int radius = static_cast<int>(kernel.size() / 2);
  // Pixels left - radius to left + 1 + radius, cut to the axis.
  const int first = std::max(0, left - radius);
  const int last = std::min(length - 1, left + 1 + radius);
  first_.push_back(first);
  for (int x = first; x <= last; ++x) {
    double w = 0;
    if (std::abs(x - left) <= radius) w += (1 - fraction) * kernel[static_cast<std::size_t>(x - left + radius)];
    if (std::abs(x - left - 1) <= radius) w += fraction * kernel[static_cast<std::size_t>(x - left - 1 + radius)];
    weights_.push_back(w);
  }
  start_.push_back(weights_.size());
}

void AxisTaps::AddPaper() {
  first_.push_back(0);
  start_.push_back(weights_.size());
}

FloatPlane ResampleByTaps(const FloatPlane& source, const AxisTaps& columns, const AxisTaps& rows,
                          [[maybe_unused]] VectorLanes lanes) {
  FloatPlane out(static_cast<int>(columns.size()), static_cast<int>(rows.size()));
  if (out.Empty() || source.Empty()) return out;
  const InkExtent ink = InkExtentOf(source);
  if (ink.right < ink.left) return out;
  const int inkWidth = ink.right - ink.left + 1;
  void (*sumLines)(const kernels::WeightedLines&) = kernels::SumWeightedLinesPlain;
#ifdef CHARCELL_X86_KERNELS
  if (lanes == VectorLanes::WhereAvailable && kernels::HaveWeightedLinesAvx2())
    sumLines = kernels::SumWeightedLinesAvx2;
#endif
  // Only the columns of the ink are ever filled or read.
  std::vector<double> row(static_cast<std::size_t>(source.width));
  // Each output column's taps cut to the ink's columns, once for every row.
  struct Across {
    const double* weights;
    int from, count;
  };
  std::vector<Across> across;
  across.reserve(columns.size());
  for (std::size_t u = 0; u < columns.size(); ++u) {
    const std::span<const double> taps = columns.Weights(u);
    const int first = columns.First(u);
    const int from = std::max(first, ink.left);
    const int to = std::min(first + static_cast<int>(taps.size()) - 1, ink.right);
    const int count = std::max(to - from + 1, 0);
    across.push_back({count > 0 ? taps.data() + (from - first) : nullptr, from, count});
  }
  std::vector<double> weights;
  std::vector<const float*> lines;
  for (int v = 0; v < out.height; ++v) {
    const std::span<const double> down = rows.Weights(static_cast<std::size_t>(v));
    weights.clear();
    lines.clear();
    for (std::size_t k = 0; k < down.size(); ++k) {
      const double w = down[k];
      const int y = rows.First(static_cast<std::size_t>(v)) + static_cast<int>(k);
      if (w == 0 || !ink.rowHasInk[static_cast<std::size_t>(y)]) continue;
      weights.push_back(w);
      lines.push_back(&source.values[static_cast<std::size_t>(y) * source.width + ink.left]);
    }
    if (weights.empty()) continue;
    sumLines({weights.data(), lines.data(), weights.size(), &row[static_cast<std::size_t>(ink.left)], inkWidth});
    float* outRow = &out.values[static_cast<std::size_t>(v) * out.width];
    for (const Across& a : across) {
      const double* taken = &row[static_cast<std::size_t>(a.from)];
      double sum = 0;
      for (int k = 0; k < a.count; ++k) sum += a.weights[k] * taken[k];
      *outRow++ = static_cast<float>(sum);
    }
  }
  return out;
}

}  // namespace charcell
