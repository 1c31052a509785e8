#pragma once

#include "features/CellGrid.h"

#include <cstdint>
#include <vector>

namespace charcell {

// Marks of a walk: 255 not visited, 0 visited.
inline constexpr std::int32_t kNotVisited = 255;
inline constexpr std::int32_t kVisited = 0;

struct ChainCodeWalk {
  std::vector<std::int32_t> codes;  // one direction code 0 to 7 per step, clockwise from up
  CellGrid marks;
};

// Walks one path over the black pixels (value 0) of the cell. The start is the
// first black pixel, scanning rows 1 to 88 and within them columns 1 to 44,
// that has a black neighbour; black pixels met before it without one are passed
// over and stay marked. A step goes to the first black, unvisited neighbour
// inside the cell, trying the codes from 0 after a step of code 0 to 3 (and at
// the start) and from 4 after a step of code 4 to 7; the pixel left is marked.
// The walk ends when no neighbour qualifies; it keeps every step.
ChainCodeWalk WalkChainCode(const CellGrid& cell);

}  // namespace charcell
