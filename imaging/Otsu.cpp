#include "imaging/Otsu.h"

#include "imaging/ImagingCommands.h"

#include <array>
#include <cstdint>

namespace charcell {

namespace {

constexpr int kLevels = 256;
// Stands in for a score of exactly 0, which only a split into classes of one
// grey level each can give; such a split wins only when every split does.
constexpr float kReplacementScore = 1.590898e18f;

using Histogram = std::array<float, kLevels>;

// The bins add up to one third rather than one: the scores depend on ratios of
// bins only, and this scale is part of what fixes their exact float values.
Histogram BlueHistogram(const Bitmap& picture) {
  std::array<std::int64_t, kLevels> counts{};
  for (int y = 0; y < picture.Height(); ++y) {
    const std::uint8_t* pixel = picture.ScanLine(y);
    for (int x = 0; x < picture.Width(); ++x, pixel += 3) ++counts[pixel[0]];
  }
  const double total = 3.0 * picture.Width() * picture.Height();
  Histogram p{};
  for (int i = 0; i < kLevels; ++i) p[i] = static_cast<float>(static_cast<double>(counts[i]) / total);
  return p;
}

// The levels that hold pixels, ascending. A level without pixels adds exactly
// nothing to any sum below (x + 0 * y is x), so a class is fully described by
// its levels with pixels, and every threshold between two such levels splits
// them alike and scores alike: the search needs one score per split, not per
// threshold, and gives the very same floats.
struct Levels {
  std::array<int, kLevels> level;
  int count = 0;
};

Levels OccupiedLevels(const Histogram& p) {
  Levels levels{};
  for (int i = 0; i < kLevels; ++i)
    if (p[i] != 0.0f) levels.level[levels.count++] = i;
  return levels;
}

// The variance of a class. Each accumulator is kept in float, each term is
// formed in double from the stored values. A class of one level then has a
// mean of exactly that level and a variance of exactly 0, which the
// replacement score relies on.
float ClassVariance(const Histogram& p, const int* first, const int* last) {
  float w = 0.0f;
  for (const int* i = first; i != last; ++i) w = static_cast<float>(static_cast<double>(w) + p[*i]);
  if (w == 0.0f) return 0.0f;
  const double weight = w;
  float m = 0.0f;
  for (const int* i = first; i != last; ++i) m = static_cast<float>(m + static_cast<double>(*i) * p[*i] / weight);
  float s = 0.0f;
  for (const int* i = first; i != last; ++i) {
    const double d = static_cast<double>(*i) - m;
    s = static_cast<float>(s + d * d * p[*i] / weight);
  }
  return s;
}

}  // namespace

int OtsuThreshold(const Bitmap& picture) {
  const Histogram p = BlueHistogram(picture);
  const Levels levels = OccupiedLevels(p);
  const int* const begin = levels.level.data();
  const int* const end = begin + levels.count;
  int best = 0;
  float bestScore = 0.0f;
  int lower = -1;  // how many occupied levels lie at or below t
  float score = 0.0f;
  for (int t = 0; t < kLevels; ++t) {
    int split = lower < 0 ? 0 : lower;
    while (split < levels.count && levels.level[split] <= t) ++split;
    if (split != lower) {
      lower = split;
      score = static_cast<float>(static_cast<double>(ClassVariance(p, begin, begin + split)) +
                                 ClassVariance(p, begin + split, end));
      if (score == 0.0f) score = kReplacementScore;
    }
    if (t == 0 || score < bestScore) {
      best = t;
      bestScore = score;
    }
  }
  return best;
}

int ProposeOtsuThreshold(const Workspace& ws) {
  if (ws.Image2.Empty()) throw MissingPicture();
  return OtsuThreshold(ws.Image2);
}

}  // namespace charcell
