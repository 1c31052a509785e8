#include "imaging/ResizeBilinear.h"

#include "imaging/ProcessorExtensions.h"
#include "imaging/ResizeBilinearKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace charcell {

namespace {

using kernels::Interpolate;
using kernels::ValueColumns;

// The source coordinate of a destination index. When shrinking, the scale
// itself (not one half) is added: that keeps the coordinate strictly below the
// source size, since (d - 1) * s / d + d / s < s whenever d < s.
double SourceCoordinate(int index, double scale) {
  return scale >= 1.0 ? index / scale : index / scale + scale;
}

// The two source rows a destination row blends, and how far it lies
// between them; on the last row below is row.
struct SourceRows {
  int row;
  int below;
  double fy;
};

SourceRows SourceRowsOf(int y, double yScale, int sourceHeight) {
  const double sy = SourceCoordinate(y, yScale);
  const int iy = static_cast<int>(std::floor(sy));
  return {iy, iy == sourceHeight - 1 ? iy : iy + 1, sy - iy};
}

// The shuffles of every four values, or none when some four reach further
// than sixteen bytes (a strong shrink).
std::vector<ValueColumns::Shuffle> ShufflesOf(const ValueColumns& columns) {
  std::vector<ValueColumns::Shuffle> shuffles(columns.here.size() / 4);
  for (std::size_t g = 0; g < shuffles.size(); ++g) {
    const auto first = static_cast<std::ptrdiff_t>(4 * g);
    shuffles[g].hereBase = *std::min_element(columns.here.begin() + first, columns.here.begin() + first + 4);
    shuffles[g].rightBase = *std::min_element(columns.right.begin() + first, columns.right.begin() + first + 4);
    for (std::size_t j = 0; j < 4; ++j) {
      const std::size_t i = 4 * g + j;
      const std::int32_t here = columns.here[i] - shuffles[g].hereBase;
      const std::int32_t right = columns.right[i] - shuffles[g].rightBase;
      if (here > 15 || right > 15) return {};
      for (std::size_t b = 0; b < 4; ++b) {
        shuffles[g].here[4 * j + b] = b == 0 ? static_cast<std::uint8_t>(here) : 0x80;
        shuffles[g].right[4 * j + b] = b == 0 ? static_cast<std::uint8_t>(right) : 0x80;
      }
    }
  }
  return shuffles;
}

ValueColumns ColumnsOf(int sourceWidth, int destinationWidth, int channels) {
  const double xScale = static_cast<double>(destinationWidth) / sourceWidth;
  const auto values = static_cast<std::size_t>(channels) * static_cast<std::size_t>(destinationWidth);
  ValueColumns columns;
  columns.here.reserve(values);
  columns.right.reserve(values);
  columns.fx.reserve(values);
  for (int x = 0; x < destinationWidth; ++x) {
    const double sx = SourceCoordinate(x, xScale);
    const int ix = static_cast<int>(std::floor(sx));
    const bool lastColumn = ix == sourceWidth - 1;
    for (int k = 0; k < channels; ++k) {
      columns.here.push_back(channels * ix + k);
      columns.right.push_back((lastColumn ? channels * ix : channels * ix + channels) + k);
      columns.fx.push_back(sx - ix);
    }
  }
  columns.shuffles = ShufflesOf(columns);
  return columns;
}

void InterpolateRow(const ValueColumns& columns, const std::uint8_t* row, const std::uint8_t* below, double fy,
                    std::uint8_t* out) {
  const int count = static_cast<int>(columns.here.size());
  for (int i = 0; i < count; ++i) out[i] = Interpolate(row, below, columns.here[i], columns.right[i], columns.fx[i], fy);
}

using RowKernel = void (*)(const ValueColumns& columns, const std::uint8_t* row, const std::uint8_t* below, double fy,
                           std::uint8_t* out);

// The AVX2 rows where the build holds them and the processor has AVX2, the
// plain ones everywhere else.
RowKernel RowKernelFor([[maybe_unused]] VectorLanes lanes, [[maybe_unused]] const ValueColumns& columns,
                       [[maybe_unused]] const PixelRows& source) {
#ifdef CHARCELL_X86_KERNELS
  if (lanes == VectorLanes::WhereAvailable && kernels::HaveAvx2()) {
    if (!columns.shuffles.empty() && source.channels * source.width >= 16) return kernels::InterpolateRowShuffled;
    // A pixel's three channels at a time take a fourth byte past them.
    if (source.channels == 3) return kernels::InterpolateRowAvx2;
  }
#endif
  return InterpolateRow;
}

// Fills `height` destination rows of `width` pixels from the source, each row
// through out(y). Every source row but the one stored last has more of the
// picture stored after it to read into (the shuffles need at least fifteen
// bytes of it); that one is read from a copy with room past its end.
void ResizeRows(const PixelRows& source, int width, int height, VectorLanes lanes,
                const std::function<std::uint8_t*(int)>& out) {
  const int sw = source.width;
  const int sh = source.height;
  const double yScale = static_cast<double>(height) / sh;
  const ValueColumns columns = ColumnsOf(sw, width, source.channels);
  const int rowBytes = source.channels * sw;
  const RowKernel interpolateRow = RowKernelFor(lanes, columns, source);
  const int lastStored = source.LastStored();
  std::vector<std::uint8_t> lastRow;
  // Only the plain rows read no byte past a row's last pixel.
  if (interpolateRow != InterpolateRow) {
    lastRow.assign(static_cast<std::size_t>(rowBytes) + 16, 0);
    std::memcpy(lastRow.data(), source.Row(lastStored), static_cast<std::size_t>(rowBytes));
  }
  const auto rowAt = [&](int j) { return !lastRow.empty() && j == lastStored ? lastRow.data() : source.Row(j); };

  for (int y = 0; y < height; ++y) {
    const SourceRows rows = SourceRowsOf(y, yScale, sh);
    const double fy = rows.fy;
    const std::uint8_t* row = rowAt(rows.row);
    const std::uint8_t* below = rowAt(rows.below);
    interpolateRow(columns, row, below, fy, out(y));
  }
}

}  // namespace

void ResizeBilinear(const PixelRows& source, Bitmap& destination, VectorLanes lanes) {
  if (source.Empty() || destination.Empty()) return;
  if (source.channels != 3)
    throw std::invalid_argument("ResizeBilinear: rows of " + std::to_string(source.channels) +
                                " bytes a pixel into a 24-bit picture");
  ResizeRows(source, destination.Width(), destination.Height(), lanes,
             [&](int y) { return destination.ScanLine(y); });
}

void ResizeBilinear(const Bitmap& source, Bitmap& destination, VectorLanes lanes) {
  ResizeBilinear(PixelRowsOf(source), destination, lanes);
}

void ResizeBilinear(const GreyLevels& source, GreyLevels& destination, VectorLanes lanes) {
  if (source.Empty() || destination.Empty()) return;
  if (source.levels.size() < static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height))
    throw std::invalid_argument("ResizeBilinear: " + std::to_string(source.levels.size()) + " grey levels for " +
                                std::to_string(source.width) + " x " + std::to_string(source.height) + " pixels");
  destination.levels.resize(static_cast<std::size_t>(destination.width) * destination.height);
  ResizeRows(PixelRowsOf(source), destination.width, destination.height, lanes,
             [&](int y) { return destination.levels.data() + static_cast<std::size_t>(y) * destination.width; });
}

std::vector<bool> ResizeSourceRows(int sourceHeight, int destinationHeight) {
  std::vector<bool> wanted(static_cast<std::size_t>(std::max(sourceHeight, 0)), false);
  if (sourceHeight <= 0 || destinationHeight <= 0) return wanted;
  const double yScale = static_cast<double>(destinationHeight) / sourceHeight;
  for (int y = 0; y < destinationHeight; ++y) {
    const SourceRows rows = SourceRowsOf(y, yScale, sourceHeight);
    wanted[static_cast<std::size_t>(rows.row)] = true;
    wanted[static_cast<std::size_t>(rows.below)] = true;
  }
  return wanted;
}

}  // namespace charcell
