#include "features/BlackCounts.h"

#include <algorithm>
#include <cstring>

namespace charcell {

BlackCounts CountBlackPixels(const CellGrid& cell) {
  // Rows are counted through local arrays of a whole number of vectors,
  // padded with white: 46 columns went two at a time.
  constexpr int kRoom = 48;
  static_assert(kRoom >= CellWidth && kRoom % 16 == 0);
  std::int32_t columns[kRoom] = {};
  BlackCounts counts;
  for (int y = 0; y < CellHeight; ++y) {
    std::int32_t values[kRoom];
    std::memcpy(values, cell[y].data(), CellWidth * sizeof(std::int32_t));
    std::fill(values + CellWidth, values + kRoom, 255);
    std::int32_t row = 0;
    for (int x = 0; x < kRoom; ++x) {
      const std::int32_t black = values[x] == 0;
      columns[x] += black;
      row += black;
    }
    counts.rows[y] = row;
    counts.area += row;
  }
  std::copy(columns, columns + CellWidth, counts.columns.begin());
  return counts;
}

}  // namespace charcell
