#pragma once

#include "features/CellGrid.h"

#include <array>
#include <cstdint>

namespace charcell {

// The black pixels of a cell (a value of exactly 0), by column, by row and in all.
struct BlackCounts {
  std::array<std::int32_t, CellWidth> columns{};
  std::array<std::int32_t, CellHeight> rows{};
  std::int32_t area = 0;
};

BlackCounts CountBlackPixels(const CellGrid& cell);

}  // namespace charcell
