#include "imaging/LineDensityNormalisation.h"

#include "imaging/AspectMapping.h"
#include "imaging/AxisTaps.h"

#include <algorithm>
#include <optional>

namespace charcell {
namespace {

constexpr double kAlpha = 0.05;
constexpr int kMargin = 2;

struct Box {
  int left, top, right, bottom;  // inclusive
};

std::optional<Box> InkBox(const FloatPlane& ink) {
  std::optional<Box> box;
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x) {
      if (ink.At(x, y) <= 0) continue;
      if (!box) box = Box{x, y, x, y};
      box->left = std::min(box->left, x);
      box->right = std::max(box->right, x);
      box->top = std::min(box->top, y);
      box->bottom = std::max(box->bottom, y);
    }
  return box;
}

// Adds the density of one line of `count` pixels (`isInk(i)`) to density[i]:
// 1 / length over each run of paper with ink on both sides.
template <typename IsInk>
void AddLineDensity(int count, IsInk isInk, std::vector<double>& density) {
  int lastInk = -1;
  for (int i = 0; i < count; ++i) {
    if (!isInk(i)) continue;
    if (lastInk >= 0 && i - lastInk > 1) {
      const double each = 1.0 / (i - lastInk - 1);
      for (int j = lastInk + 1; j < i; ++j) density[static_cast<std::size_t>(j)] += each;
    }
    lastInk = i;
  }
}

// The taps of `size` output pixels, of which those in [offset, offset + span)
// take the source position where the cumulative density reaches their share.
AxisTaps EqualisedTaps(const std::vector<double>& density, int start, int length, double offset, double span,
                       int size) {
  std::vector<double> cumulative(density.size() + 1, 0.0);
  for (std::size_t i = 0; i < density.size(); ++i) cumulative[i + 1] = cumulative[i] + density[i];
  const double total = cumulative.back();
  AxisTaps taps;
  const std::vector<double> unsmoothed = SmoothingKernel(0);
  for (int k = 0; k < size; ++k) {
    const double share = (k + 0.5 - offset) / span;
    if (share < 0 || share > 1) {
      taps.AddPaper();
      continue;
    }
    const double wanted = share * total;
    const auto above = std::upper_bound(cumulative.begin() + 1, cumulative.end() - 1, wanted);
    const auto i = static_cast<std::size_t>(above - cumulative.begin() - 1);
    const double within = (wanted - cumulative[i]) / density[i];  // every density is at least kAlpha
    taps.AddBilinear(start + static_cast<double>(i) + within - 0.5, length, unsmoothed);
  }
  return taps;
}

}  // namespace

FloatPlane LineDensityNormalised(const FloatPlane& ink, int size) {
  const std::optional<Box> box = InkBox(ink);
  if (size <= 0 || !box) return FloatPlane(size, size);
  const int width = box->right - box->left + 1, height = box->bottom - box->top + 1;
  const auto isInk = [&](int x, int y) { return ink.At(box->left + x, box->top + y) > 0; };
  std::vector<double> columns(static_cast<std::size_t>(width), kAlpha * height);
  std::vector<double> rows(static_cast<std::size_t>(height), kAlpha * width);
  for (int y = 0; y < height; ++y) AddLineDensity(width, [&](int x) { return isInk(x, y); }, columns);
  for (int x = 0; x < width; ++x) AddLineDensity(height, [&](int y) { return isInk(x, y); }, rows);
  const int span = std::max(size - 2 * kMargin, 1);
  const MappedSides sides = MapAspect(width, height, span);
  const AxisTaps across = EqualisedTaps(columns, box->left, ink.width, (size - sides.width) / 2, sides.width, size);
  const AxisTaps down = EqualisedTaps(rows, box->top, ink.height, (size - sides.height) / 2, sides.height, size);
  return ResampleByTaps(ink, across, down);
}

}  // namespace charcell
