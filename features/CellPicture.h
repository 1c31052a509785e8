#pragma once

#include "features/CellGrid.h"
#include "platform/Bitmap.h"

namespace charcell {

// A copy of the canvas with the low byte of each cell value written into the
// blue, green and red bytes of its pixel (0 black, 255 white). Only pixels that
// lie inside both the canvas and the cell are written; the others keep the
// canvas, so a canvas smaller than the cell, or none at all, is safe.
Bitmap DrawCellOnCopy(const Bitmap& canvas, const CellGrid& values);

}  // namespace charcell
