#include "features/BlackCounts.h"

namespace charcell {

BlackCounts CountBlackPixels(const CellGrid& cell) {
  BlackCounts counts;
  for (int y = 0; y < CellHeight; ++y) {
    std::int32_t row = 0;
    for (int x = 0; x < CellWidth; ++x) {
      const std::int32_t black = cell[y][x] == 0;
      counts.columns[x] += black;
      row += black;
    }
    counts.rows[y] = row;
    counts.area += row;
  }
  return counts;
}

}  // namespace charcell
