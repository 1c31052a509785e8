#include "imaging/AxisTaps.h"

#include <algorithm>
#include <cmath>

namespace charcell {

AxisTaps BilinearTaps(double position, int length, double sigma) {
  const double base = std::floor(position);
  const double fraction = position - base;
  const int left = static_cast<int>(base);
  const int radius = sigma > 0 ? static_cast<int>(std::ceil(3 * sigma)) : 0;
  std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1), 1.0);
  if (radius > 0) {
    double sum = 0;
    for (int k = -radius; k <= radius; ++k)
      sum += kernel[static_cast<std::size_t>(k + radius)] = std::exp(-0.5 * k * k / (sigma * sigma));
    for (double& w : kernel) w /= sum;
  }
  // Pixels left - radius to left + 1 + radius, cut to the axis.
  const int first = std::max(0, left - radius);
  const int last = std::min(length - 1, left + 1 + radius);
  AxisTaps taps{first, {}};
  if (last < first) return taps;
  taps.weights.assign(static_cast<std::size_t>(last - first + 1), 0.0);
  for (int x = first; x <= last; ++x) {
    double w = 0;
    if (std::abs(x - left) <= radius) w += (1 - fraction) * kernel[static_cast<std::size_t>(x - left + radius)];
    if (std::abs(x - left - 1) <= radius) w += fraction * kernel[static_cast<std::size_t>(x - left - 1 + radius)];
    taps.weights[static_cast<std::size_t>(x - first)] = w;
  }
  return taps;
}

FloatPlane ResampleByTaps(const FloatPlane& source, std::span<const AxisTaps> columns,
                          std::span<const AxisTaps> rows) {
  FloatPlane out(static_cast<int>(columns.size()), static_cast<int>(rows.size()));
  if (out.Empty() || source.Empty()) return out;
  std::vector<double> row(static_cast<std::size_t>(source.width));
  for (int v = 0; v < out.height; ++v) {
    const AxisTaps& down = rows[static_cast<std::size_t>(v)];
    std::fill(row.begin(), row.end(), 0.0);
    for (std::size_t k = 0; k < down.weights.size(); ++k) {
      const double w = down.weights[k];
      if (w == 0) continue;
      const float* line = &source.values[static_cast<std::size_t>(down.first + static_cast<int>(k)) * source.width];
      for (int x = 0; x < source.width; ++x) row[static_cast<std::size_t>(x)] += w * line[x];
    }
    for (int u = 0; u < out.width; ++u) {
      const AxisTaps& across = columns[static_cast<std::size_t>(u)];
      double sum = 0;
      for (std::size_t k = 0; k < across.weights.size(); ++k)
        sum += across.weights[k] * row[static_cast<std::size_t>(across.first) + k];
      out.At(u, v) = static_cast<float>(sum);
    }
  }
  return out;
}

}  // namespace charcell
