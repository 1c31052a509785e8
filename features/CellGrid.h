#pragma once

#include "workspace/Workspace.h"

#include <array>
#include <cstdint>

namespace charcell {

// The values of the character cell, [row][column]: rows 0 to 89, columns 0 to 45.
using CellGrid = std::array<std::array<std::int32_t, CellWidth>, CellHeight>;

// The top-left 90 rows and 46 columns of a plane; the rest of it is never read.
inline CellGrid CellOf(const Plane& plane) {
  CellGrid cell;
  for (int y = 0; y < CellHeight; ++y)
    for (int x = 0; x < CellWidth; ++x) cell[y][x] = plane[y][x];
  return cell;
}

}  // namespace charcell
