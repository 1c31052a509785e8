#include "imaging/Otsu.h"

#include "imaging/ImagingCommands.h"
#include "imaging/OtsuKernels.h"
#include "imaging/ProcessorExtensions.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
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

// Four tables of counts, each pixel of a run of four counted in its own: a run
// of pixels of one grey level would otherwise make each count wait for the
// one before it to be stored. Each table is padded so that the four do not
// share their cache lines' sets in step.
constexpr int kTables = 4;
constexpr int kPaddedLevels = kLevels + 16;

// The bins add up to one third rather than one: the scores depend on ratios of
// bins only, and this scale is part of what fixes their exact float values.
// `row(y)` gives row y's first byte to count; a pixel's byte to count lies
// `step` bytes after the one before.
template <int step, typename RowOf>
Histogram HistogramOf(int width, int height, RowOf row) {
  // At most 2^25 pixels (the picture limit) in any count: 32 bits hold it.
  alignas(64) std::array<std::array<std::uint32_t, kPaddedLevels>, kTables> tables{};
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* pixel = row(y);
    int x = 0;
    for (; x + kTables <= width; x += kTables, pixel += step * kTables) {
      ++tables[0][pixel[0]];
      ++tables[1][pixel[step]];
      ++tables[2][pixel[2 * step]];
      ++tables[3][pixel[3 * step]];
    }
    for (; x < width; ++x, pixel += step) ++tables[0][pixel[0]];
  }
  const double total = 3.0 * width * height;
  Histogram p{};
  for (int i = 0; i < kLevels; ++i) {
    const std::int64_t count = std::int64_t{tables[0][i]} + tables[1][i] + tables[2][i] + tables[3][i];
    p[i] = static_cast<float>(static_cast<double>(count) / total);
  }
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
void SplitVariancesPlain(const Levels& levels, const std::int64_t* splits, float* lowerVariances,
                         float* upperVariances) {
  kernels::SplitVariancesOf(levels, splits, lowerVariances, upperVariances);
}

using SplitVariancesFunction = void (*)(const Levels&, const std::int64_t*, float*, float*);

// The AVX lanes where the build holds them and the processor has AVX, the
// plain ones everywhere else.
SplitVariancesFunction SplitVariancesFor([[maybe_unused]] VectorLanes lanes) {
#ifdef CHARCELL_X86_KERNELS
  if (lanes == VectorLanes::WhereAvailable && kernels::HaveAvx()) return kernels::SplitVariancesAvx;
#endif
  return SplitVariancesPlain;
}

// The splits left to score exactly, kept without a heap allocation: this runs
// once a picture.
struct Candidates {
  std::array<std::int64_t, kLevels + 1> splits;
  std::size_t count = 0;
};

// The exact scores of the given splits, four at a time: split k puts the k
// lowest occupied levels in the lower class.
void ScoreSplits(const Levels& levels, const Candidates& candidates, SplitVariancesFunction splitVariances,
                 std::array<float, kLevels + 1>& scores) {
  for (std::size_t at = 0; at < candidates.count; at += kLanes) {
    std::int64_t split[kLanes];
    for (std::size_t j = 0; j < kLanes; ++j) split[j] = candidates.splits[std::min(at + j, candidates.count - 1)];
    float lower[kLanes], upper[kLanes];
    splitVariances(levels, split, lower, upper);
    for (std::size_t j = 0; j < kLanes && at + j < candidates.count; ++j) {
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

// The relative error of one of the search's float operations: an operation in
// double (2^-53) whose result is rounded to float (2^-24) errs by at most
// 2^-24 + 2^-53 + 2^-77, which u' exceeds by almost 2^-44 (used below).
constexpr double kFloatStep = 0x1p-24 * (1.0 + 0x1p-20);

// The variance computed in double from the sums errs by far less than this:
// the sums are of at most 256 terms, each exact in double (a bin is a float,
// a level times it takes 32 bits, its square 40), so each errs by at most
// 256 x 2^-53 of itself; squares / bins and mean^2 are at most 255^2 and err
// by under 800 x 2^-53 of that together, about 6e-9.
constexpr double kCancellation = 1e-6;

// Where the float search's variance of a class of c occupied levels can lie.
//
// Each of the search's three sums adds c terms, each by one float operation
// (the levels outside the class add an exact 0, and a float plus 0 rounds to
// itself). The terms of w are the bins, exact; those of m, moment / w, and of
// s, (level - m)^2 x bin / w, are formed in double with at most five roundings
// of 2^-53, under one u'. So each sum is its exact sum of exact terms times
// at most c + 1 factors (1 + d), |d| <= u', all terms being positive: within
// the factor 1 +- g of it, g = (c + 2) u', since (1 + u')^(c + 1) <= 1 + g while
// (c + 1) (c + 2) u' < 1.
//
// With W, M the exact sums of the bins and moments, mu = M / W and V the
// class's exact variance: w = W (1 + a), m = (M / w)(1 + b), |a|, |b| <= g, so
// |m - mu| = mu |b - a| / (1 + a) <= 255 x 2g / (1 - g) <= 637.5 g. The sum of
// (level - m)^2 x bin / w is, exactly in reals, (W / w)(V + (m - mu)^2), as
// sum (level - m)^2 bin = W V + W (m - mu)^2; s is that times (1 + e), |e| <= g.
// So s lies within [V (1 - g) / (1 + g), (V + (637.5 g)^2)(1 + g) / (1 - g)],
// inside [V (1 - 2g), (V + (637.5 g)^2)(1 + 2.5 g)] for g <= 0.2.
//
// Evaluating these bounds in double rounds a dozen times by 2^-53; u' exceeds
// the need by 2^-44 in each of the c + 1 >= 3 factors, which covers that many
// times over. V itself comes from the sums in double, within kCancellation.
Interval VarianceBounds(const ClassSums& sums) {
  // A class of at most one level has a variance of exactly 0 either way.
  if (sums.count <= 1) return {};
  const double g = (sums.count + 2) * kFloatStep;
  const double mean = sums.moments / sums.bins;
  const double variance = sums.squares / sums.bins - mean * mean;
  const double meanError = 637.5 * g;
  return {std::max(0.0, variance - kCancellation) * (1.0 - 2.0 * g),
          (variance + kCancellation + meanError * meanError) * (1.0 + 2.5 * g)};
}

// The splits that can win. The others provably score above the best one: the
// bounds come from sums in double, one pass each way, and leave only the few
// splits near the least score to the exact float search.
Candidates SplitsThatCanWin(const Levels& levels, std::int64_t firstSplit) {
  Candidates candidates;
  const std::int64_t n = levels.count;
  // A split into two single levels (or fewer) scores exactly 0 and is
  // replaced, which the bounds leave aside: only two levels or fewer give one.
  if (n <= 2) {
    for (std::int64_t k = firstSplit; k <= n; ++k) candidates.splits[candidates.count++] = k;
    return candidates;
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
  // The score is the two floats added in double and rounded to float: one
  // more factor 1 +- u'.
  std::array<Interval, kLevels + 1> bounds;
  double best = std::numeric_limits<double>::infinity();
  for (std::int64_t k = firstSplit; k <= n; ++k) {
    const Interval lower = VarianceBounds(below[k]);
    const Interval upper = VarianceBounds(above[k]);
    bounds[k] = {(lower.low + upper.low) * (1.0 - kFloatStep), (lower.high + upper.high) * (1.0 + kFloatStep)};
    best = std::min(best, bounds[k].high);
  }
  for (std::int64_t k = firstSplit; k <= n; ++k)
    if (bounds[k].low <= best) candidates.splits[candidates.count++] = k;
  return candidates;
}

// The least threshold that puts the `split` lowest occupied levels in the
// lower class.
int FirstThresholdOf(const Levels& levels, std::int64_t split) {
  return split == 0 ? 0 : static_cast<int>(levels.level[static_cast<std::size_t>(split - 1)]);
}

// The threshold of the histogram of a picture's levels, as OtsuThreshold
// gives it.
int ThresholdOfHistogram(const Histogram& p, VectorLanes lanes) {
  const Levels levels = OccupiedLevels(p);
  // Threshold 0 already puts level 0, if it holds pixels, in the lower class.
  const std::int64_t firstSplit = levels.count > 0 && levels.level[0] == 0 ? 1 : 0;
  const Candidates candidates = SplitsThatCanWin(levels, firstSplit);
  // The one split left scores below every other for certain (the one whose
  // upper bound is least is always left), so its scores need not be known.
  if (candidates.count == 1) return FirstThresholdOf(levels, candidates.splits[0]);
  std::array<float, kLevels + 1> scores;
  scores.fill(std::numeric_limits<float>::infinity());
  ScoreSplits(levels, candidates, SplitVariancesFor(lanes), scores);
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

}  // namespace

int OtsuThreshold(const Bitmap& picture, VectorLanes lanes) {
  // Without a pixel every bin would be 0 / 0.
  if (picture.Empty()) throw std::invalid_argument("OtsuThreshold: the picture holds no pixel");
  return ThresholdOfHistogram(
      HistogramOf<3>(picture.Width(), picture.Height(), [&](int y) { return picture.ScanLine(y); }), lanes);
}

int OtsuThreshold(const GreyLevels& picture, VectorLanes lanes) {
  if (picture.Empty()) throw std::invalid_argument("OtsuThreshold: the picture holds no pixel");
  return ThresholdOfHistogram(HistogramOf<1>(picture.width, picture.height, [&](int y) { return picture.Row(y); }),
                              lanes);
}

int ProposeOtsuThreshold(const Workspace& ws) {
  if (ws.Image2.Empty()) throw MissingPicture();
  return OtsuThreshold(ws.Image2);
}

}  // namespace charcell
