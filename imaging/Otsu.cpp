#include "imaging/Otsu.h"

#include "imaging/ImagingCommands.h"

#include <algorithm>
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
  const int width = picture.Width();
  const int height = picture.Height();
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* pixel = picture.ScanLine(y);
    for (int x = 0; x < width; ++x, pixel += 3) ++counts[pixel[0]];
  }
  const double total = 3.0 * width * height;
  Histogram p{};
  for (int i = 0; i < kLevels; ++i) p[i] = static_cast<float>(static_cast<double>(counts[i]) / total);
  return p;
}

// The levels that hold pixels, ascending, with their bins. A level without
// pixels adds exactly nothing to any sum below (x + 0 * y is x), so a class is
// fully described by its levels with pixels, and every threshold between two
// such levels splits them alike and scores alike: the search needs one score
// per split, not per threshold, and gives the very same floats.
struct Levels {
  std::array<double, kLevels> level;
  std::array<double, kLevels> bin;
  std::array<double, kLevels> moment;  // level x bin, exact in double
  int count = 0;
};

Levels OccupiedLevels(const Histogram& p) {
  Levels levels{};
  for (int i = 0; i < kLevels; ++i) {
    if (p[i] == 0.0f) continue;
    levels.level[levels.count] = i;
    levels.bin[levels.count] = p[i];
    levels.moment[levels.count] = static_cast<double>(i) * p[i];
    ++levels.count;
  }
  return levels;
}

// Four classes side by side, each a run of occupied levels; each lane keeps
// the order of operations of one class alone, and adds an exact 0 for the
// levels outside its run, which leaves every accumulator as it was.
constexpr int kLanes = 4;
typedef double Doubles __attribute__((vector_size(kLanes * sizeof(double))));
typedef float Floats __attribute__((vector_size(kLanes * sizeof(float))));
typedef std::int64_t Mask __attribute__((vector_size(kLanes * sizeof(std::int64_t))));

// Each accumulator is kept in float after each added term, each term is
// formed in double from the stored values. A class of one level then has a
// mean of exactly that level and a variance of exactly 0, which the
// replacement score relies on; an empty class has variance 0.
__attribute__((target_clones("avx", "default"))) void ClassVariances(const Levels& levels,
                                                                     const std::int64_t* firsts,
                                                                     const std::int64_t* lasts, float* variances) {
  Mask first, last;
  std::int64_t begin = firsts[0], end = lasts[0];
  for (int j = 0; j < kLanes; ++j) {
    first[j] = firsts[j];
    last[j] = lasts[j];
    begin = std::min(begin, firsts[j]);
    end = std::max(end, lasts[j]);
  }
  const Doubles zero{};
  Doubles w{};
  for (std::int64_t i = begin; i < end; ++i) {
    const Mask at = Mask{} + i;
    const Mask in = (first <= at) & (last > at);
    w = __builtin_convertvector(__builtin_convertvector(w + (in ? levels.bin[i] + zero : zero), Floats), Doubles);
  }
  Doubles m{};
  for (std::int64_t i = begin; i < end; ++i) {
    const Mask at = Mask{} + i;
    const Mask in = (first <= at) & (last > at);
    m = __builtin_convertvector(__builtin_convertvector(m + (in ? (levels.moment[i] + zero) / w : zero), Floats),
                                Doubles);
  }
  Doubles s{};
  for (std::int64_t i = begin; i < end; ++i) {
    const Mask at = Mask{} + i;
    const Mask in = (first <= at) & (last > at);
    const Doubles d = levels.level[i] - m;
    s = __builtin_convertvector(__builtin_convertvector(s + (in ? d * d * levels.bin[i] / w : zero), Floats),
                                Doubles);
  }
  for (int j = 0; j < kLanes; ++j) variances[j] = static_cast<float>(s[j]);
}

// The score of every split: split k puts the k lowest occupied levels in the
// lower class.
std::array<float, kLevels + 1> SplitScores(const Levels& levels) {
  std::array<float, kLevels + 1> scores{};
  const std::int64_t n = levels.count;
  for (std::int64_t k = 0; k <= n; k += kLanes) {
    std::int64_t split[kLanes], none[kLanes], all[kLanes];
    for (int j = 0; j < kLanes; ++j) {
      split[j] = std::min(k + j, n);
      none[j] = 0;
      all[j] = n;
    }
    float lower[kLanes], upper[kLanes];
    ClassVariances(levels, none, split, lower);
    ClassVariances(levels, split, all, upper);
    for (int j = 0; j < kLanes && k + j <= n; ++j) {
      float score = static_cast<float>(static_cast<double>(lower[j]) + upper[j]);
      if (score == 0.0f) score = kReplacementScore;
      scores[static_cast<std::size_t>(k + j)] = score;
    }
  }
  return scores;
}

}  // namespace

int OtsuThreshold(const Bitmap& picture) {
  const Histogram p = BlueHistogram(picture);
  const Levels levels = OccupiedLevels(p);
  const std::array<float, kLevels + 1> scores = SplitScores(levels);
  int best = 0;
  float bestScore = 0.0f;
  int split = 0;  // how many occupied levels lie at or below t
  for (int t = 0; t < kLevels; ++t) {
    while (split < levels.count && levels.level[split] <= t) ++split;
    const float score = scores[static_cast<std::size_t>(split)];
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
