#include "imaging/Otsu.h"

#include "imaging/ImagingCommands.h"
#include "imaging/OtsuKernels.h"
#include "imaging/ProcessorExtensions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>

namespace charcell {

namespace {

using kernels::kLanes;
using kernels::kLevels;
using kernels::Levels;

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

// On x86-64 the four lanes take two SSE2 registers each, as every such
// processor has them; elsewhere, the vector registers the compiler finds.
void ClassVariancesPlain(const Levels& levels, const std::int64_t* firsts, const std::int64_t* lasts,
                         float* variances) {
  kernels::ClassVariancesOf(levels, firsts, lasts, variances);
}

using ClassVariancesFunction = void (*)(const Levels&, const std::int64_t*, const std::int64_t*, float*);

// The AVX lanes where the build holds them and the processor has AVX, the
// plain ones everywhere else.
ClassVariancesFunction ClassVariancesFor([[maybe_unused]] VectorLanes lanes) {
#ifdef CHARCELL_X86_KERNELS
  if (lanes == VectorLanes::WhereAvailable && kernels::HaveAvx()) return kernels::ClassVariancesAvx;
#endif
  return ClassVariancesPlain;
}

// The exact scores of the given splits, four at a time: split k puts the k
// lowest occupied levels in the lower class.
void ScoreSplits(const Levels& levels, std::span<const std::int64_t> splits, ClassVariancesFunction classVariances,
                 std::array<float, kLevels + 1>& scores) {
  const std::int64_t n = levels.count;
  for (std::size_t at = 0; at < splits.size(); at += kLanes) {
    std::int64_t split[kLanes], none[kLanes], all[kLanes];
    for (std::size_t j = 0; j < kLanes; ++j) {
      split[j] = splits[std::min(at + j, splits.size() - 1)];
      none[j] = 0;
      all[j] = n;
    }
    float lower[kLanes], upper[kLanes];
    classVariances(levels, none, split, lower);
    classVariances(levels, split, all, upper);
    for (std::size_t j = 0; j < kLanes && at + j < splits.size(); ++j) {
      float score = static_cast<float>(static_cast<double>(lower[j]) + upper[j]);
      if (score == 0.0f) score = kReplacementScore;
      scores[static_cast<std::size_t>(split[j])] = score;
    }
  }
}

// A class's sums in double, for bounding its variance.
struct ClassSums {
  double bins = 0, moments = 0, squares = 0;  // sums of bin, level x bin, level^2 x bin
  int count = 0;
};

struct Interval {
  double low = 0, high = 0;
};

// Where the float search's variance of a class can lie, from its variance in
// exact arithmetic. Each of the search's three sums of c terms rounds at most
// c + 1 times to float, so each is within a relative (c + 2) 2^-24 of its
// exact value (the few double roundings of each term included); the computed
// mean is then within about 2 x 255 times that of the true one, which adds
// its square to the variance. g below is four times that bound, for room to
// spare.
Interval VarianceBounds(const ClassSums& sums) {
  // A class of at most one level has a variance of exactly 0 either way.
  if (sums.count <= 1) return {};
  const double g = 4.0 * (sums.count + 2) * 0x1p-24;
  const double mean = sums.moments / sums.bins;
  const double variance = sums.squares / sums.bins - mean * mean;
  // The cancellation above costs at most a few units of 2^-53 x 255^2 x 256.
  constexpr double kSlack = 1e-6;
  const double meanError = 3.0 * 255.0 * g;
  return {std::max(0.0, variance - kSlack) * (1.0 - 2.0 * g),
          (variance + kSlack + meanError * meanError) * (1.0 + 3.0 * g)};
}

// The score of every split that can win; the others, which provably score
// above the best one, get infinity. The bounds come from sums in double,
// one pass each way, so only the few splits near the least score take the
// exact float search, and the scores they get are the very same floats.
std::array<float, kLevels + 1> SplitScores(const Levels& levels, std::int64_t firstSplit,
                                           ClassVariancesFunction classVariances) {
  std::array<float, kLevels + 1> scores;
  scores.fill(std::numeric_limits<float>::infinity());
  const std::int64_t n = levels.count;
  // The splits to score exactly, kept without a heap allocation: this runs
  // once a picture.
  std::array<std::int64_t, kLevels + 1> chosen;
  std::size_t count = 0;
  // Too few levels to be worth bounding; and a split into two single levels
  // scores exactly 0, which the bounds leave aside.
  if (n <= 8) {
    for (std::int64_t k = firstSplit; k <= n; ++k) chosen[count++] = k;
    ScoreSplits(levels, std::span(chosen.data(), count), classVariances, scores);
    return scores;
  }
  const auto add = [&](ClassSums& sums, std::int64_t i) {
    sums.bins += levels.bin[i];
    sums.moments += levels.moment[i];
    sums.squares += levels.level[i] * levels.moment[i];
    ++sums.count;
  };
  std::array<ClassSums, kLevels + 1> below{}, above{};
  for (std::int64_t k = 1; k <= n; ++k) {
    below[k] = below[k - 1];
    add(below[k], k - 1);
  }
  for (std::int64_t k = n - 1; k >= 0; --k) {
    above[k] = above[k + 1];
    add(above[k], k);
  }
  std::array<Interval, kLevels + 1> bounds;
  constexpr double kRounding = 2.0 * 0x1p-23;  // of the final sum to float, with room
  double best = std::numeric_limits<double>::infinity();
  for (std::int64_t k = firstSplit; k <= n; ++k) {
    const Interval lower = VarianceBounds(below[k]);
    const Interval upper = VarianceBounds(above[k]);
    bounds[k] = {(lower.low + upper.low) * (1.0 - kRounding), (lower.high + upper.high) * (1.0 + kRounding)};
    best = std::min(best, bounds[k].high);
  }
  for (std::int64_t k = firstSplit; k <= n; ++k)
    if (bounds[k].low <= best) chosen[count++] = k;
  ScoreSplits(levels, std::span(chosen.data(), count), classVariances, scores);
  return scores;
}

}  // namespace

int OtsuThreshold(const Bitmap& picture, VectorLanes lanes) {
  // Without a pixel every bin would be 0 / 0.
  if (picture.Empty()) throw std::invalid_argument("OtsuThreshold: the picture holds no pixel");
  const Histogram p = BlueHistogram(picture);
  const Levels levels = OccupiedLevels(p);
  // Threshold 0 already puts level 0, if it holds pixels, in the lower class.
  const std::int64_t firstSplit = levels.count > 0 && levels.level[0] == 0 ? 1 : 0;
  const std::array<float, kLevels + 1> scores = SplitScores(levels, firstSplit, ClassVariancesFor(lanes));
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
