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

// Four classes side by side, each a run of occupied levels; each lane keeps
// the order of operations of one class alone, and adds an exact 0 for the
// levels outside its run, which leaves every accumulator as it was.
inline constexpr int kLanes = 4;
typedef double Doubles __attribute__((vector_size(kLanes * sizeof(double))));
typedef float Floats __attribute__((vector_size(kLanes * sizeof(float))));
typedef std::int64_t Mask __attribute__((vector_size(kLanes * sizeof(std::int64_t))));

// Each accumulator is kept in float after each added term, each term is
// formed in double from the stored values. A class of one level then has a
// mean of exactly that level and a variance of exactly 0, which the
// replacement score relies on; an empty class has variance 0. Compiled once
// for each kind of lanes: the plain ones in Otsu.cpp, the AVX ones in x86/.
__attribute__((always_inline)) inline void ClassVariancesOf(const Levels& levels, const std::int64_t* firsts,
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

#ifdef CHARCELL_X86_KERNELS
// The four lanes in one AVX register each (x86/OtsuAvx.cpp), by the very
// operations of ClassVariancesOf.
void ClassVariancesAvx(const Levels& levels, const std::int64_t* firsts, const std::int64_t* lasts, float* variances);
#endif

}  // namespace charcell::kernels
