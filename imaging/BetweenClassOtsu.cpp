#include "imaging/BetweenClassOtsu.h"

#include <cstdint>

namespace charcell {

int BetweenClassSplit(const GreyLevels& grey) {
  // Its levels as one row, every one counted whatever the sides say.
  return BetweenClassSplit(CountLevels(grey.levels.data(), static_cast<int>(grey.levels.size()), 1, 0));
}

int BetweenClassSplit(const LevelCounts& counts) {
  std::uint64_t pixels = 0;
  for (const std::uint64_t count : counts) pixels += count;
  const double total = static_cast<double>(pixels);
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
