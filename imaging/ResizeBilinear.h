#pragma once

#include "imaging/ResizeColumnTables.h"
#include "imaging/VectorLanes.h"
#include "platform/Bitmap.h"
#include "platform/GreyLevels.h"
#include "platform/PixelRows.h"

#include <vector>

namespace charcell {

// Fills every pixel of the destination from the source by bilinear
// interpolation; the destination's size sets the scale. Reads only inside the
// source, writes only inside the destination, and does nothing when either is
// empty. Every way of the lanes gives the same bytes. The tables are those
// of the lanes to take, kept from call to call; without them a call makes
// its own.
void ResizeBilinear(const Bitmap& source, Bitmap& destination, ResizeColumnTables& tables);
void ResizeBilinear(const Bitmap& source, Bitmap& destination, VectorLanes lanes = VectorLanes::WhereAvailable);

// The same from a 24-bit picture's rows where they are stored (a bitmap
// file's own bytes).
void ResizeBilinear(const PixelRows& source, Bitmap& destination, ResizeColumnTables& tables);
void ResizeBilinear(const PixelRows& source, Bitmap& destination, VectorLanes lanes = VectorLanes::WhereAvailable);

// The same for grey levels: each level comes out as each channel of the
// 24-bit picture they stand for would. The destination's width and height
// set the scale; its levels are sized to them.
void ResizeBilinear(const GreyLevels& source, GreyLevels& destination, ResizeColumnTables& tables);
void ResizeBilinear(const GreyLevels& source, GreyLevels& destination, VectorLanes lanes = VectorLanes::WhereAvailable);

// The source rows ResizeBilinear reads to fill a destination of the given
// height, by row: two for each destination row, fewer at the bottom edge.
std::vector<bool> ResizeSourceRows(int sourceHeight, int destinationHeight);

}  // namespace charcell
