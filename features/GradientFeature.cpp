#include "features/GradientFeature.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace charcell {
namespace {

constexpr int kGrid = static_cast<int>(kGradientGrid);

// The Gaussian weights of the grid's samples along an axis of `length`
// pixels: for sample k, the pixels from first[k] on.
struct SampleWeights {
  std::array<int, kGradientGrid> first{};
  std::array<std::vector<double>, kGradientGrid> weights;
};

SampleWeights WeightsAlong(int length) {
  SampleWeights s;
  const double interval = static_cast<double>(length) / kGrid;
  const double sigma = std::numbers::sqrt2 * interval / std::numbers::pi;
  const double reach = 3 * sigma;
  const double scale = 1 / (std::sqrt(2 * std::numbers::pi) * sigma);
  for (int k = 0; k < kGrid; ++k) {
    const double centre = (k + 0.5) * interval;
    const int first = std::max(0, static_cast<int>(std::ceil(centre - reach - 0.5)));
    const int last = std::min(length - 1, static_cast<int>(std::floor(centre + reach - 0.5)));
    s.first[static_cast<std::size_t>(k)] = first;
    for (int x = first; x <= last; ++x) {
      const double d = x + 0.5 - centre;
      s.weights[static_cast<std::size_t>(k)].push_back(scale * std::exp(-d * d / (2 * sigma * sigma)));
    }
  }
  return s;
}

}  // namespace

std::vector<std::string> GradientFeatureNames() {
  std::vector<std::string> names;
  names.reserve(kGradientLength);
  for (std::size_t d = 0; d < kGradientDirections; ++d)
    for (std::size_t r = 0; r < kGradientGrid; ++r)
      for (std::size_t c = 0; c < kGradientGrid; ++c)
        names.push_back("grad_d" + std::to_string(d) + "_r" + std::to_string(r) + "_c" + std::to_string(c));
  return names;
}

void GradientFeature(const FloatPlane& plane, std::span<float> values) {
  std::fill(values.begin(), values.end(), 0.0F);
  if (plane.Empty()) return;
  const int width = plane.width, height = plane.height;
  // The plane with a border of paper, so that Sobel needs no edge cases.
  const int stride = width + 2;
  std::vector<double> padded(static_cast<std::size_t>(stride) * (height + 2), 0.0);
  for (int y = 0; y < height; ++y)
    std::copy_n(&plane.values[static_cast<std::size_t>(y) * width], width,
                &padded[static_cast<std::size_t>(y + 1) * stride + 1]);
  const SampleWeights across = WeightsAlong(width), down = WeightsAlong(height);
  // Which grid rows each pixel row reaches, with the weight.
  std::vector<std::vector<std::pair<int, double>>> reaches(static_cast<std::size_t>(height));
  for (int r = 0; r < kGrid; ++r) {
    const auto& w = down.weights[static_cast<std::size_t>(r)];
    for (std::size_t i = 0; i < w.size(); ++i)
      reaches[static_cast<std::size_t>(down.first[static_cast<std::size_t>(r)]) + i].emplace_back(r, w[i]);
  }
  // Each direction's plane summed down the grid's rows: [direction][grid row][x].
  std::vector<double> rows(kGradientDirections * kGradientGrid * static_cast<std::size_t>(width), 0.0);
  const auto rowOf = [&](int direction, int r) {
    return &rows[(static_cast<std::size_t>(direction) * kGradientGrid + static_cast<std::size_t>(r)) * width];
  };
  for (int y = 0; y < height; ++y) {
    const auto& reached = reaches[static_cast<std::size_t>(y)];
    if (reached.empty()) continue;
    const double* above = &padded[static_cast<std::size_t>(y) * stride + 1];
    const double* here = above + stride;
    const double* below = here + stride;
    for (int x = 0; x < width; ++x) {
      const double right = (above[x + 1] + 2 * here[x + 1]) + below[x + 1];
      const double left = (above[x - 1] + 2 * here[x - 1]) + below[x - 1];
      const double lower = (below[x - 1] + 2 * below[x]) + below[x + 1];
      const double upper = (above[x - 1] + 2 * above[x]) + above[x + 1];
      const double dx = right - left;  // to the right
      const double up = upper - lower;  // upward
      if (dx == 0 && up == 0) continue;
      const double ax = std::abs(dx), ay = std::abs(up);
      // The axis direction nearest the gradient takes |major| - |minor|, the
      // diagonal beside it sqrt(2) |minor|.
      const int axis = ay >= ax ? (up >= 0 ? 0 : 4) : (dx >= 0 ? 2 : 6);
      const int diagonal = dx >= 0 ? (up >= 0 ? 1 : 3) : (up >= 0 ? 7 : 5);
      const double onAxis = std::max(ax, ay) - std::min(ax, ay);
      const double onDiagonal = std::numbers::sqrt2 * std::min(ax, ay);
      for (const auto& [r, w] : reached) {
        rowOf(axis, r)[x] += w * onAxis;
        rowOf(diagonal, r)[x] += w * onDiagonal;
      }
    }
  }
  for (int d = 0; d < static_cast<int>(kGradientDirections); ++d)
    for (int r = 0; r < kGrid; ++r) {
      const double* row = rowOf(d, r);
      for (int c = 0; c < kGrid; ++c) {
        const auto& w = across.weights[static_cast<std::size_t>(c)];
        const double* from = row + across.first[static_cast<std::size_t>(c)];
        double sum = 0;
        for (std::size_t i = 0; i < w.size(); ++i) sum += w[i] * from[i];
        values[static_cast<std::size_t>((d * kGrid + r) * kGrid + c)] = static_cast<float>(std::sqrt(sum));
      }
    }
}

}  // namespace charcell
