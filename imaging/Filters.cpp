#include "imaging/Filters.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace charcell {

namespace {

// Weights row by row (above, own, below), each row left to right. They are
// 64-bit so that no plane content, even far outside 0 to 255, can overflow
// the sum.
using Kernel = std::array<std::int64_t, 9>;
constexpr Kernel kLaplacian{1, 1, 1, 1, -8, 1, 1, 1, 1};
constexpr Kernel kHighPass{-1, -1, -1, -1, 9, -1, -1, -1, -1};

using Row = std::array<std::int32_t, PlaneSize>;

// Stands in for the row below the last one.
constexpr Row kBeyondPlane{};

std::int32_t Magnitude(std::int64_t sum) {
  if (sum < 0) sum = -sum;
  return static_cast<std::int32_t>(sum > 255 ? 255 : sum);
}

// In place, the result of a row would stand in for the input the next row still reads.
void Convolve(const char* filter, Plane& out, const Plane& in, const Kernel& k) {
  if (&out == &in) throw std::invalid_argument(std::string(filter) + ": the plane it reads is the one it writes");
  constexpr int last = PlaneSize - 1;
  for (int i = 1; i < PlaneSize; ++i) {
    const Row& above = in[i - 1];
    const Row& own = in[i];
    const Row& below = i < last ? in[i + 1] : kBeyondPlane;
    Row& result = out[i];
    for (int j = 1; j < last; ++j) {
      result[j] = Magnitude(k[0] * above[j - 1] + k[1] * above[j] + k[2] * above[j + 1] +
                            k[3] * own[j - 1] + k[4] * own[j] + k[5] * own[j + 1] +
                            k[6] * below[j - 1] + k[7] * below[j] + k[8] * below[j + 1]);
    }
    // The right-hand column of the window lies past the plane and counts as 0.
    result[last] = Magnitude(k[0] * above[last - 1] + k[1] * above[last] +
                             k[3] * own[last - 1] + k[4] * own[last] +
                             k[6] * below[last - 1] + k[7] * below[last]);
  }
}

}  // namespace

void LaplacianFilter(Plane& out, const Plane& in) { Convolve("LaplacianFilter", out, in, kLaplacian); }

void HighPassFilter(Plane& out, const Plane& in) { Convolve("HighPassFilter", out, in, kHighPass); }

}  // namespace charcell
