/*
 * Scales pictures by bilinear interpolation, one destination row at a time. The overloads end in
 * ResizeRows, which takes the column side from a ColumnTable and computes the row side afresh for
 * each destination row; the row kernel stored in the table does the blending. ResizeSourceRows
 * runs the same row arithmetic without touching pixels, so its answer stays in step with what the
 * resize reads.
 */
#include "imaging/ResizeBilinear.h"

#include "imaging/ResizeBilinearKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace charcell {

namespace kernels {

// Positions in out count from the start of the row, not from first, so a group redone from the
// middle lands in its own place.
void InterpolateValues(const ValueColumns& columns, const std::uint8_t* row, const std::uint8_t* below, double fy,
                       int first, int count, std::uint8_t* out) {
  for (int i = first; i < first + count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    out[i] = Interpolate(row, below, columns.here[at], columns.right[at], columns.fx[at], fy);
  }
}

}  // namespace kernels

namespace {

// The two source rows a destination row blends, and how far it lies
// between them; on the last row below is row.
struct SourceRows {
  int row;
  int below;
  double fy;
};

// Shrinking 4 rows to 2 gives a scale of 0.5: row 1 maps to 1 / 0.5 + 0.5 = 2.5 and blends rows 2
// and 3 half and half. Enlarging 2 rows to 4, row 3 maps to 1.5; row 1 is the last, so below is 1
// too.
SourceRows SourceRowsOf(int y, double yScale, int sourceHeight) {
  const double sy = kernels::SourceCoordinate(y, yScale);
  const int iy = static_cast<int>(std::floor(sy));
  return {iy, iy == sourceHeight - 1 ? iy : iy + 1, sy - iy};
}

// Fills `height` destination rows of `width` pixels from the source, each row
// through out(y).
void ResizeRows(const PixelRows& source, int width, int height, ResizeColumnTables& tables,
                const std::function<std::uint8_t*(int)>& out) {
  // This reference must last through the loop, so nothing in it may ask For for another table,
  // which could clear this one.
  const kernels::ColumnTable& table = tables.For(source.width, source.channels, width);
  const double yScale = static_cast<double>(height) / source.height;
  for (int y = 0; y < height; ++y) {
    const SourceRows rows = SourceRowsOf(y, yScale, source.height);
    table.interpolateRow(table, source.Row(rows.row), source.Row(rows.below), rows.fy, out(y));
  }
}

}  // namespace

void ResizeBilinear(const PixelRows& source, Bitmap& destination, ResizeColumnTables& tables) {
  if (source.Empty() || destination.Empty()) return;
  // The kernel writes channels x width values a row, while the destination holds three bytes a
  // pixel: four channels would run past its pixels.
  if (source.channels != 3)
    throw std::invalid_argument("ResizeBilinear: rows of " + std::to_string(source.channels) +
                                " bytes a pixel into a 24-bit picture");
  ResizeRows(source, destination.Width(), destination.Height(), tables,
             [&](int y) { return destination.ScanLine(y); });
}

void ResizeBilinear(const PixelRows& source, Bitmap& destination, VectorLanes lanes) {
  ResizeColumnTables tables(ResizeLanesFor(lanes));
  ResizeBilinear(source, destination, tables);
}

void ResizeBilinear(const Bitmap& source, Bitmap& destination, ResizeColumnTables& tables) {
  ResizeBilinear(PixelRowsOf(source), destination, tables);
}

void ResizeBilinear(const Bitmap& source, Bitmap& destination, VectorLanes lanes) {
  ResizeBilinear(PixelRowsOf(source), destination, lanes);
}

void ResizeBilinear(const GreyLevels& source, GreyLevels& destination, ResizeColumnTables& tables) {
  if (source.Empty() || destination.Empty()) return;
  if (source.levels.size() < static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height))
    throw std::invalid_argument("ResizeBilinear: " + std::to_string(source.levels.size()) + " grey levels for " +
                                std::to_string(source.width) + " x " + std::to_string(source.height) + " pixels");
  // Sized before the rows are filled, since out points into this storage.
  destination.levels.resize(static_cast<std::size_t>(destination.width) * destination.height);
  ResizeRows(PixelRowsOf(source), destination.width, destination.height, tables,
             [&](int y) { return destination.levels.data() + static_cast<std::size_t>(y) * destination.width; });
}

void ResizeBilinear(const GreyLevels& source, GreyLevels& destination, VectorLanes lanes) {
  ResizeColumnTables tables(ResizeLanesFor(lanes));
  ResizeBilinear(source, destination, tables);
}

// Shrinking 8 rows to 2 maps them to 0.25 and 4.25, so rows 0, 1, 4 and 5 are marked.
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
