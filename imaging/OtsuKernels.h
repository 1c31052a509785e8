#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace charcell::kernels {

inline constexpr int kLevels = 256;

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

// Four splits side by side, each lane keeping the order of operations of one
// class alone and adding an exact 0 for the levels outside it, which leaves
// every accumulator as it was.
inline constexpr int kLanes = 4;
typedef double Doubles __attribute__((vector_size(kLanes * sizeof(double))));
typedef float Floats __attribute__((vector_size(kLanes * sizeof(float))));
typedef std::int64_t Mask __attribute__((vector_size(kLanes * sizeof(std::int64_t))));

// The variances of the lower class (the `splits[j]` lowest occupied levels)
// and of the upper class (the others) of four splits. Each accumulator is kept
// in float after each added term, each term is formed in double from the
// stored values. A class of one level then has a mean of exactly that level
// and a variance of exactly 0, which the replacement score relies on; an
// empty class has variance 0. The lower and upper sums walk the levels in the
// same loop: each sum is a chain of dependent roundings, and two independent
// chains overlap where one would wait. Compiled once for each kind of lanes:
// the plain ones in Otsu.cpp, the AVX ones in x86/.
__attribute__((always_inline)) inline void SplitVariancesOf(const Levels& levels, const std::int64_t* splits,
                                                            float* lowerVariances, float* upperVariances) {
  Mask split;
  for (int j = 0; j < kLanes; ++j) split[j] = splits[j];
  const std::int64_t end = levels.count;
  const Doubles zero{};
  Doubles lowerW{}, upperW{};
  for (std::int64_t i = 0; i < end; ++i) {
    const Mask below = split > (Mask{} + i);
    const Doubles bin = levels.bin[i] + zero;
    lowerW = __builtin_convertvector(__builtin_convertvector(lowerW + (below ? bin : zero), Floats), Doubles);
    upperW = __builtin_convertvector(__builtin_convertvector(upperW + (below ? zero : bin), Floats), Doubles);
  }
  Doubles lowerM{}, upperM{};
  for (std::int64_t i = 0; i < end; ++i) {
    const Mask below = split > (Mask{} + i);
    const Doubles moment = levels.moment[i] + zero;
    lowerM =
        __builtin_convertvector(__builtin_convertvector(lowerM + (below ? moment / lowerW : zero), Floats), Doubles);
    upperM =
        __builtin_convertvector(__builtin_convertvector(upperM + (below ? zero : moment / upperW), Floats), Doubles);
  }
  Doubles lowerS{}, upperS{};
  for (std::int64_t i = 0; i < end; ++i) {
    const Mask below = split > (Mask{} + i);
    const Doubles lowerD = levels.level[i] - lowerM;
    const Doubles upperD = levels.level[i] - upperM;
    lowerS = __builtin_convertvector(
        __builtin_convertvector(lowerS + (below ? lowerD * lowerD * levels.bin[i] / lowerW : zero), Floats), Doubles);
    upperS = __builtin_convertvector(
        __builtin_convertvector(upperS + (below ? zero : upperD * upperD * levels.bin[i] / upperW), Floats), Doubles);
  }
  for (int j = 0; j < kLanes; ++j) {
    lowerVariances[j] = static_cast<float>(lowerS[j]);
    upperVariances[j] = static_cast<float>(upperS[j]);
  }
}

#ifdef CHARCELL_X86_KERNELS
// The four lanes in one AVX register each (x86/OtsuAvx.cpp), by the very
// operations of SplitVariancesOf.
void SplitVariancesAvx(const Levels& levels, const std::int64_t* splits, float* lowerVariances, float* upperVariances);
#endif

}  // namespace charcell::kernels
