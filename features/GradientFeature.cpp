#include "features/GradientFeature.h"

#include "features/GradientLanes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace charcell {
namespace {

constexpr int kGrid = static_cast<int>(kGradientGrid);

// The Gaussian weights of the grid's samples along an axis of `length`
// pixels: sample k weighs pixel x by weights[k * length + x] (0 beyond
// 3 sigma) and reaches the pixels first[k] to last[k].
struct AxisWeights {
  std::array<int, kGradientGrid> first{}, last{};
  std::vector<float> weights;
};

// exp(-d^2 / 2 sigma^2) at d, d + 1, d + 2, ... each by its ratio to the one
// before, which itself changes by exp(-1 / sigma^2) a pixel: three
// exponentials a sample instead of one a pixel.
AxisWeights WeightsAlong(int length) {
  AxisWeights s;
  s.weights.assign(static_cast<std::size_t>(kGrid) * length, 0.0F);
  const double interval = static_cast<double>(length) / kGrid;
  const double sigma = std::numbers::sqrt2 * interval / std::numbers::pi;
  const double reach = 3 * sigma;
  const double scale = 1 / (std::sqrt(2 * std::numbers::pi) * sigma);
  const double twoVariance = 2 * sigma * sigma;
  const double step = std::exp(-2 / twoVariance);
  for (int k = 0; k < kGrid; ++k) {
    const double centre = (k + 0.5) * interval;
    const int first = std::max(0, static_cast<int>(std::ceil(centre - reach - 0.5)));
    const int last = std::min(length - 1, static_cast<int>(std::floor(centre + reach - 0.5)));
    s.first[static_cast<std::size_t>(k)] = first;
    s.last[static_cast<std::size_t>(k)] = last;
    const double d = first + 0.5 - centre;
    double weight = scale * std::exp(-d * d / twoVariance);
    double ratio = std::exp(-(2 * d + 1) / twoVariance);
    for (int x = first; x <= last; ++x) {
      s.weights[static_cast<std::size_t>(k) * length + x] = static_cast<float>(weight);
      weight *= ratio;
      ratio *= step;
    }
  }
  return s;
}

}  // namespace

namespace kernels {

void SumGradientsPlain(const GradientSums& sums) { SumGradients<4>(sums); }

}  // namespace kernels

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
  constexpr int kBlock = kernels::kGradientLaneBlock;
  const int lanesWide = (width + kBlock - 1) / kBlock * kBlock;
  // The plane with a border of paper, so that Sobel needs no edge cases.
  const int stride = lanesWide + 2;
  std::vector<float> padded(static_cast<std::size_t>(stride) * (height + 2), 0.0F);
  for (int y = 0; y < height; ++y)
    std::copy_n(&plane.values[static_cast<std::size_t>(y) * width], width,
                &padded[static_cast<std::size_t>(y + 1) * stride + 1]);
  const AxisWeights down = WeightsAlong(height);
  const AxisWeights across = width == height ? down : WeightsAlong(width);
  std::vector<float> acrossByPixel(static_cast<std::size_t>(width) * kGrid);
  for (int x = 0; x < width; ++x)
    for (int c = 0; c < kGrid; ++c)
      acrossByPixel[static_cast<std::size_t>(x) * kGrid + c] = across.weights[static_cast<std::size_t>(c) * width + x];
  std::vector<float> rows(kGradientDirections * kGradientGrid * static_cast<std::size_t>(lanesWide), 0.0F);
  const kernels::GradientSums sums{padded.data(),   stride,          lanesWide,           width,
                                   height,          down.first.data(), down.last.data(), down.weights.data(),
                                   acrossByPixel.data(), rows.data(), values.data()};
#ifdef CHARCELL_X86_KERNELS
  if (kernels::HaveGradientAvx2())
    kernels::SumGradientsAvx2(sums);
  else
#endif
    kernels::SumGradientsPlain(sums);
  for (float& value : values) value = std::sqrt(std::max(value, 0.0F));
}

}  // namespace charcell
