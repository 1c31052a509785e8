#pragma once

#include "workspace/Workspace.h"

#include <array>

namespace charcell {

// How many pixels of the cell's colour planes have each grey level: the
// levels the binarisation compares with its threshold.
using GreyLevelCounts = std::array<int, 256>;
GreyLevelCounts CellGreyLevels(const Workspace& ws);

}  // namespace charcell
