#pragma once

#include "platform/Bitmap.h"
#include "workspace/Workspace.h"

#include <array>

namespace charcell {

// The grey levels of the cell of the colour planes: the very levels the
// binarisation compares with its threshold. Before a normalisation the cell
// is the opened picture's top-left corner; after one, the whole cell. They
// change only when a picture is opened or normalised, never by a command that
// binarises, filters or inverts.
Bitmap CellGreyPicture(const Workspace& ws);

// How many pixels of the cell have each grey level.
using GreyLevelCounts = std::array<int, 256>;
GreyLevelCounts CellGreyLevels(const Workspace& ws);

// The threshold Otsu's search proposes for those levels. Unlike the proposal
// from the second view's picture, it stays the same after the cell has been
// binarised at it, so applying it twice gives the cell that applying it once
// does.
int CellOtsuThreshold(const Workspace& ws);

}  // namespace charcell
