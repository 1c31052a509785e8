#include "imaging/MomentNormalisation.h"

#include "imaging/AspectMapping.h"
#include "imaging/AxisTaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace charcell {
namespace {

// Below this scale an axis is smoothed before it is sampled.
constexpr double kSmoothBelow = 0.7;

// Where the ink lies: the bounding box of its nonzero pixels.
struct Extent {
  int left, top, right, bottom;  // inclusive; right < left when there is no ink
};

// The mass and first moments, summed pixel by pixel in double, as the
// definition has them. Paper (0) adds an exact 0 to each sum, which leaves it
// as it was, so the sums skip it and take the ink's terms alone, in order.
void SumFirstMoments(const FloatPlane& ink, InkMoments& m, Extent& extent) {
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x) {
      const double v = ink.At(x, y);
      if (v == 0) continue;
      m.mass += v;
      m.centreX += v * (x + 0.5);
      m.centreY += v * (y + 0.5);
      extent = {std::min(extent.left, x), std::min(extent.top, y), std::max(extent.right, x),
                std::max(extent.bottom, y)};
    }
}

// The same sums without a double's rounding, where there is none to copy.
// Ink made from grey levels is 0 or a float from 2^-8 to 1, so a whole number
// of 2^-31; each term v and v (x + 0.5) is then exact in double, a whole
// number of 2^-32, and none is negative. While a sum stays below 2^53 such
// units every partial sum is exact, so the pixel-by-pixel double sum is the
// exact sum in any order: here whole numbers, by rows and columns, with no
// chain of additions each waiting on the last. Nothing when the ink is of
// other values or the sums grow too large: the caller sums as above.
bool SumFirstMomentsExactly(const FloatPlane& ink, InkMoments& m, Extent& extent) {
  using FourFloats = float __attribute__((vector_size(4 * sizeof(float))));
  // Pairs, the baseline's vector registers: a wider generic vector is kept in memory between steps.
  using TwoDoubles = double __attribute__((vector_size(2 * sizeof(double))));
  using FourMasks = int __attribute__((vector_size(4 * sizeof(int))));
  constexpr double kExactBelow = 0x1p53;
  // A column's or a row's sum is below 2^22 (of values at most 1) and so exact in
  // double too; they are made whole numbers only to be weighed by their places.
  if (ink.width >= (1 << 22) || ink.height >= (1 << 22)) return false;
  std::vector<double> columns(static_cast<std::size_t>(ink.width), 0.0);
  FourMasks odd{};
  std::uint64_t mass = 0, rowsWeighed = 0;  // in 2^-31 and 2^-32
  for (int y = 0; y < ink.height; ++y) {
    const float* line = &ink.values[static_cast<std::size_t>(y) * ink.width];
    TwoDoubles rowLow{}, rowHigh{};
    int x = 0;
    for (; x + 4 <= ink.width; x += 4) {
      FourFloats v;
      std::memcpy(&v, line + x, sizeof v);
      odd |= ~((v == 0) | ((v >= 0x1p-8F) & (v <= 1.0F)));
      const TwoDoubles low{v[0], v[1]}, high{v[2], v[3]};
      double* column = &columns[static_cast<std::size_t>(x)];
      TwoDoubles sumLow, sumHigh;
      std::memcpy(&sumLow, column, sizeof sumLow);
      std::memcpy(&sumHigh, column + 2, sizeof sumHigh);
      sumLow += low;
      sumHigh += high;
      std::memcpy(column, &sumLow, sizeof sumLow);
      std::memcpy(column + 2, &sumHigh, sizeof sumHigh);
      rowLow += low;
      rowHigh += high;
    }
    double row = (rowLow[0] + rowLow[1]) + (rowHigh[0] + rowHigh[1]);
    for (; x < ink.width; ++x) {
      const float v = line[x];
      odd[0] |= !(v == 0 || (v >= 0x1p-8F && v <= 1.0F));
      columns[static_cast<std::size_t>(x)] += v;
      row += v;
    }
    // Checked before the sums are taken as whole numbers, which only such ink makes them.
    if (odd[0] | odd[1] | odd[2] | odd[3]) return false;
    if (row == 0) continue;
    const auto units = static_cast<std::uint64_t>(std::ldexp(row, 31));
    std::uint64_t weighed = 0;
    if (__builtin_mul_overflow(units, std::uint64_t(2 * y + 1), &weighed) ||
        __builtin_add_overflow(rowsWeighed, weighed, &rowsWeighed) || __builtin_add_overflow(mass, units, &mass))
      return false;
    extent.top = std::min(extent.top, y);
    extent.bottom = y;
  }
  std::uint64_t columnsWeighed = 0;
  for (int x = 0; x < ink.width; ++x) {
    const double column = columns[static_cast<std::size_t>(x)];
    if (column == 0) continue;
    std::uint64_t weighed = 0;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(std::ldexp(column, 31)), std::uint64_t(2 * x + 1),
                               &weighed) ||
        __builtin_add_overflow(columnsWeighed, weighed, &columnsWeighed))
      return false;
    extent.left = std::min(extent.left, x);
    extent.right = x;
  }
  if (static_cast<double>(mass) >= kExactBelow || static_cast<double>(rowsWeighed) >= kExactBelow ||
      static_cast<double>(columnsWeighed) >= kExactBelow)
    return false;
  m.mass = std::ldexp(static_cast<double>(mass), -31);
  m.centreX = std::ldexp(static_cast<double>(columnsWeighed), -32);
  m.centreY = std::ldexp(static_cast<double>(rowsWeighed), -32);
  return true;
}

}  // namespace

InkMoments MomentsOfInk(const FloatPlane& ink) {
  InkMoments m;
  Extent extent{ink.width, ink.height, -1, -1};
  if (!SumFirstMomentsExactly(ink, m, extent)) {
    m = {};
    extent = {ink.width, ink.height, -1, -1};
    SumFirstMoments(ink, m, extent);
  }
  if (m.mass <= 0) return m;
  m.centreX /= m.mass;
  m.centreY /= m.mass;
  // The second moments round at every step, so they are summed in the
  // definition's order; only the paper, outside the ink's box or within it, is passed by.
  for (int y = extent.top; y <= extent.bottom; ++y)
    for (int x = extent.left; x <= extent.right; ++x) {
      const double v = ink.At(x, y);
      if (v == 0) continue;
      m.varianceX += v * (x + 0.5 - m.centreX) * (x + 0.5 - m.centreX);
      m.varianceY += v * (y + 0.5 - m.centreY) * (y + 0.5 - m.centreY);
    }
  m.varianceX /= m.mass;
  m.varianceY /= m.mass;
  return m;
}

namespace {

// Output pixel k's centre sits at centre + (k + 0.5 - size / 2) / scale in the source.
AxisTaps Taps(double centre, double scale, int size, int length) {
  const std::vector<double> kernel = SmoothingKernel(scale < kSmoothBelow ? 0.5 / scale : 0.0);
  AxisTaps taps;
  for (int k = 0; k < size; ++k) taps.AddBilinear(centre + (k + 0.5 - size / 2.0) / scale - 0.5, length, kernel);
  return taps;
}

}  // namespace

FloatPlane MomentNormalised(const FloatPlane& ink, int size) {
  const InkMoments m = MomentsOfInk(ink);
  if (size <= 0 || m.mass <= 0) return FloatPlane(size, size);
  const double width = std::max(4 * std::sqrt(m.varianceX), 1.0);
  const double height = std::max(4 * std::sqrt(m.varianceY), 1.0);
  const MappedSides sides = MapAspect(width, height, size);
  const AxisTaps columns = Taps(m.centreX, sides.width / width, size, ink.width);
  const AxisTaps rows = Taps(m.centreY, sides.height / height, size, ink.height);
  return ResampleByTaps(ink, columns, rows);
}

}  // namespace charcell
