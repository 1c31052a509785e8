#pragma once

#include "road/PictureStep.h"
#include "workspace/Workspace.h"

#include <array>
#include <cstdint>
#include <span>

namespace charcell {

// The 90 x 46 cell a road ended on, row by row, as levels 0 to 255: for a
// road that ends black and white, the cell of WorkPlane that the features
// count; for any other, the grey levels of the second view's picture's cell
// (paper white where the picture is smaller than the cell), since such a
// road never filled WorkPlane from the picture.
using CellLevels = std::array<std::uint8_t, CellHeight * CellWidth>;
CellLevels RoadCell(const Workspace& ws, std::span<const PictureStep> road);

}  // namespace charcell
