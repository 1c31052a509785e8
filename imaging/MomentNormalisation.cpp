#include "imaging/MomentNormalisation.h"

#include "imaging/AspectMapping.h"
#include "imaging/AxisTaps.h"

#include <algorithm>
#include <cmath>

namespace charcell {
namespace {

// Below this scale an axis is smoothed before it is sampled.
constexpr double kSmoothBelow = 0.7;

struct Moments {
  double mass = 0;
  double centreX = 0, centreY = 0;  // pixel x covers [x, x + 1)
  double varianceX = 0, varianceY = 0;
};

Moments MomentsOf(const FloatPlane& ink) {
  Moments m;
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x) {
      const double v = ink.At(x, y);
      m.mass += v;
      m.centreX += v * (x + 0.5);
      m.centreY += v * (y + 0.5);
    }
  if (m.mass <= 0) return m;
  m.centreX /= m.mass;
  m.centreY /= m.mass;
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x) {
      const double v = ink.At(x, y);
      m.varianceX += v * (x + 0.5 - m.centreX) * (x + 0.5 - m.centreX);
      m.varianceY += v * (y + 0.5 - m.centreY) * (y + 0.5 - m.centreY);
    }
  m.varianceX /= m.mass;
  m.varianceY /= m.mass;
  return m;
}

// Output pixel k's centre sits at centre + (k + 0.5 - size / 2) / scale in the source.
std::vector<AxisTaps> Taps(double centre, double scale, int size, int length) {
  const double sigma = scale < kSmoothBelow ? 0.5 / scale : 0.0;
  std::vector<AxisTaps> taps;
  taps.reserve(static_cast<std::size_t>(size));
  for (int k = 0; k < size; ++k)
    taps.push_back(BilinearTaps(centre + (k + 0.5 - size / 2.0) / scale - 0.5, length, sigma));
  return taps;
}

}  // namespace

FloatPlane MomentNormalised(const FloatPlane& ink, int size) {
  const Moments m = MomentsOf(ink);
  if (size <= 0 || m.mass <= 0) return FloatPlane(size, size);
  const double width = std::max(4 * std::sqrt(m.varianceX), 1.0);
  const double height = std::max(4 * std::sqrt(m.varianceY), 1.0);
  const MappedSides sides = MapAspect(width, height, size);
  const std::vector<AxisTaps> columns = Taps(m.centreX, sides.width / width, size, ink.width);
  const std::vector<AxisTaps> rows = Taps(m.centreY, sides.height / height, size, ink.height);
  return ResampleByTaps(ink, columns, rows);
}

}  // namespace charcell
