#include "imaging/BetweenClassOtsu.h"

#include <array>
#include <cstdint>

namespace charcell {

int BetweenClassSplit(const GreyLevels& grey) {
  // Four histograms in turn, added up after: a picture is mostly one level
  // of paper, and one histogram would wait on that count's last increment
  // at every pixel.
  std::array<std::array<std::uint32_t, 256>, 4> parts{};
  const std::size_t size = grey.levels.size(), whole = size / 4 * 4;
  for (std::size_t i = 0; i < whole; i += 4)
    for (std::size_t k = 0; k < 4; ++k) ++parts[k][grey.levels[i + k]];
  for (std::size_t i = whole; i < size; ++i) ++parts[0][grey.levels[i]];
  std::array<std::uint64_t, 256> counts{};
  for (int v = 0; v < 256; ++v)
    counts[v] = std::uint64_t{parts[0][v]} + parts[1][v] + parts[2][v] + parts[3][v];
  const double total = static_cast<double>(grey.levels.size());
  double sumAll = 0;
  for (int v = 0; v < 256; ++v) sumAll += static_cast<double>(v) * static_cast<double>(counts[v]);
  // Integer counts below and their level sums keep the search exact enough
  // that a tie is a tie.
  double below = 0, sumBelow = 0, best = 0;
  int split = 0;
  for (int t = 1; t < 256; ++t) {
    below += static_cast<double>(counts[t - 1]);
    sumBelow += static_cast<double>(t - 1) * static_cast<double>(counts[t - 1]);
    const double above = total - below;
    if (below == 0 || above == 0) continue;
    const double difference = sumBelow / below - (sumAll - sumBelow) / above;
    const double between = below * above * difference * difference;
    if (between >= best && between > 0) {
      best = between;
      split = t;
    }
  }
  return split;
}

}  // namespace charcell
