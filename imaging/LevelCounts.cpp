#include "imaging/LevelCounts.h"

#include <algorithm>
#include <limits>

namespace charcell {

LevelCounts CountLevels(const std::uint8_t* top, int width, int height, std::ptrdiff_t step) {
  // Four tables in turn, added up after: a picture is mostly one level of
  // paper, and one table would wait on that count's last increment at every pixel.
  std::array<std::array<std::uint32_t, 256>, 4> parts{};
  LevelCounts counts{};
  const int whole = width / 4 * 4;
  // A table takes at most a row's width each row: emptied into the counts this
  // often, it never holds more than 32 bits can.
  const int rowsBetweenEmptying = static_cast<int>(std::min<std::uint64_t>(
      std::numeric_limits<std::uint32_t>::max() / static_cast<std::uint64_t>(std::max(width, 1)), 1U << 30));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = top + static_cast<std::ptrdiff_t>(y) * step;
    for (int x = 0; x < whole; x += 4)
      for (int k = 0; k < 4; ++k) ++parts[static_cast<std::size_t>(k)][row[x + k]];
    for (int x = whole; x < width; ++x) ++parts[0][row[x]];
    if (y + 1 == height || (y + 1) % rowsBetweenEmptying == 0) {
      for (std::size_t v = 0; v < 256; ++v) {
        counts[v] += std::uint64_t{parts[0][v]} + parts[1][v] + parts[2][v] + parts[3][v];
        parts[0][v] = parts[1][v] = parts[2][v] = parts[3][v] = 0;
      }
    }
  }
  return counts;
}

}  // namespace charcell
