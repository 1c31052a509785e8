#include "features/BlackCounts.h"

namespace charcell {

BlackCounts CountBlackPixels(const CellGrid& cell) {
  BlackCounts counts;
  for (int y = 0; y < CellHeight; ++y) {
    for (int x = 0; x < CellWidth; ++x) {
      if (cell[y][x] != 0) continue;
      ++counts.columns[x];
      ++counts.rows[y];
      ++counts.area;
    }
  }
  return counts;
}

}  // namespace charcell
