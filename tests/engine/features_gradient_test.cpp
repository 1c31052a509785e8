// The eight-direction gradient feature, held to a plain reference written
// here with an angle-based split of each gradient, and to what its directions
// mean on pictures whose answer is known.

#include "features/GradientFeature.h"
#include "features/GradientLanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

namespace charcell {
namespace {

std::vector<float> FeatureOf(const FloatPlane& plane) {
  std::vector<float> values(kGradientLength, -1.0F);
  GradientFeature(plane, values);
  return values;
}

float Value(const std::vector<float>& values, int d, int r, int c) { return values[(d * 8 + r) * 8 + c]; }

// The feature by its definition, every sum in full: Sobel with paper outside;
// the gradient's angle clockwise from up picks the two directions around it
// and Cramer's rule splits the vector onto their unit vectors; each sample a
// double sum over the whole plane.
std::vector<double> Reference(const FloatPlane& p) {
  const int w = p.width, h = p.height;
  const auto at = [&](int x, int y) -> double { return x < 0 || y < 0 || x >= w || y >= h ? 0.0 : p.At(x, y); };
  std::vector<std::vector<double>> planes(8, std::vector<double>(static_cast<std::size_t>(w) * h, 0.0));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double gx = at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1) - at(x - 1, y - 1) -
                        2 * at(x - 1, y) - at(x - 1, y + 1);
      const double gy = at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1) - at(x - 1, y - 1) -
                        2 * at(x, y - 1) - at(x + 1, y - 1);
      if (gx == 0 && gy == 0) continue;
      // (east, north) coordinates; direction k points at k * 45 degrees clockwise from north.
      const double east = gx, north = -gy;
      double angle = std::atan2(east, north);  // clockwise from north
      if (angle < 0) angle += 2 * std::numbers::pi;
      int k = static_cast<int>(std::floor(angle / (std::numbers::pi / 4)));
      k = std::clamp(k, 0, 7);
      const auto unit = [](int d) {
        const double a = d * std::numbers::pi / 4;
        return std::pair{std::sin(a), std::cos(a)};
      };
      const auto [e1, n1] = unit(k);
      const auto [e2, n2] = unit((k + 1) % 8);
      const double det = e1 * n2 - e2 * n1;
      const double a = (east * n2 - e2 * north) / det;
      const double b = (e1 * north - east * n1) / det;
      planes[static_cast<std::size_t>(k)][static_cast<std::size_t>(y) * w + x] += a;
      planes[static_cast<std::size_t>((k + 1) % 8)][static_cast<std::size_t>(y) * w + x] += b;
    }
  const auto weight = [](int pixel, int k, int length) {
    const double t = static_cast<double>(length) / 8, sigma = std::sqrt(2.0) * t / std::numbers::pi;
    const double d = pixel + 0.5 - (k + 0.5) * t;
    if (std::abs(d) > 3 * sigma) return 0.0;
    return std::exp(-d * d / (2 * sigma * sigma)) / (std::sqrt(2 * std::numbers::pi) * sigma);
  };
  std::vector<double> values;
  for (int d = 0; d < 8; ++d)
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        double sum = 0;
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; ++x)
            sum += weight(y, r, h) * weight(x, c, w) * planes[static_cast<std::size_t>(d)][static_cast<std::size_t>(y) * w + x];
        values.push_back(std::sqrt(std::max(sum, 0.0)));
      }
  return values;
}

FloatPlane RandomInk(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> level(0.0F, 1.0F);
  FloatPlane plane(width, height);
  for (float& v : plane.values) v = level(random) < 0.6F ? 0.0F : level(random);
  return plane;
}

FloatPlane Strokes(int size) {
  FloatPlane plane(size, size);
  for (int y = size / 6; y < size - size / 6; ++y)
    for (int x = size / 4; x < size / 4 + 5; ++x) plane.At(x, y) = 0.9F;  // a vertical stroke
  for (int i = 0; i < size / 2; ++i)
    for (int k = 0; k < 3; ++k) plane.At(size / 3 + i, size / 5 + i + k) = 0.7F;  // a slanted one
  for (int x = 4; x < size - 4; ++x) plane.At(x, size / 2) = 1.0F;  // a thin horizontal one
  return plane;
}

TEST(GradientFeature, AgreesWithTheReferenceOnSquaresAndTheCell) {
  for (const FloatPlane& plane : {Strokes(64), RandomInk(64, 64, 7), RandomInk(46, 90, 11), RandomInk(13, 5, 3)}) {
    SCOPED_TRACE(std::to_string(plane.width) + "x" + std::to_string(plane.height));
    const std::vector<float> values = FeatureOf(plane);
    const std::vector<double> expected = Reference(plane);
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t i = 0; i < values.size(); ++i) ASSERT_NEAR(values[i], expected[i], 1e-5) << i;
  }
}

// A horizontal bar's gradients point up at its lower edge and down at its
// upper one: directions 0 and 4, most on the bar's rows. Its ends, at the
// plane's sides, reach the grid's outer columns alone (3 sigma = 10.8 pixels).
TEST(GradientFeature, AHorizontalBarGivesDirectionsZeroAndFourOnly) {
  FloatPlane bar(64, 64);
  for (int y = 28; y < 36; ++y)
    for (int x = 0; x < 64; ++x) bar.At(x, y) = 1.0F;
  const std::vector<float> values = FeatureOf(bar);
  for (int d = 0; d < 8; ++d)
    for (int r = 0; r < 8; ++r)
      for (int c = 1; c < 7; ++c)
        if (d != 0 && d != 4) EXPECT_EQ(Value(values, d, r, c), 0.0F) << d << " " << r << " " << c;
  EXPECT_GT(Value(values, 2, 4, 0), 0.0F);  // the left end's edge, from paper outside into the bar
  EXPECT_GT(Value(values, 6, 4, 7), 0.0F);
  for (int c = 0; c < 8; ++c) {
    EXPECT_GT(Value(values, 0, 4, c), Value(values, 0, 0, c)) << c;  // the lower edge sits in grid row 4
    EXPECT_GT(Value(values, 4, 3, c), Value(values, 4, 7, c)) << c;  // the upper edge in grid row 3
    EXPECT_GT(Value(values, 0, 4, c), 0.1F);
    EXPECT_GT(Value(values, 4, 3, c), 0.1F);
  }
}

// A left-right mirror turns each direction d into 8 - d (1 <-> 7, 2 <-> 6,
// 3 <-> 5; 0 and 4 stay) and the grid's column c into 7 - c.
TEST(GradientFeature, AMirrorImagePermutesTheDirectionsAndTheColumns) {
  for (const FloatPlane& plane : {Strokes(64), RandomInk(40, 72, 5)}) {
    FloatPlane mirror(plane.width, plane.height);
    for (int y = 0; y < plane.height; ++y)
      for (int x = 0; x < plane.width; ++x) mirror.At(plane.width - 1 - x, y) = plane.At(x, y);
    const std::vector<float> values = FeatureOf(plane), mirrored = FeatureOf(mirror);
    for (int d = 0; d < 8; ++d)
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
          ASSERT_NEAR(Value(mirrored, (8 - d) % 8, r, 7 - c), Value(values, d, r, c), 1e-5) << d << r << c;
  }
}

TEST(GradientFeature, PaperAndPlanesTooSmallGiveZeros) {
  for (const FloatPlane& plane : {FloatPlane(64, 64), FloatPlane(), FloatPlane(0, 5)}) {
    const std::vector<float> values = FeatureOf(plane);
    EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](float v) { return v == 0.0F; }));
  }
  FloatPlane dot(1, 1);
  dot.At(0, 0) = 1.0F;
  const std::vector<float> values = FeatureOf(dot);
  EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v) && v >= 0; }));
}

TEST(GradientFeature, NamesItsValuesDirectionThenGridRowThenColumn) {
  const std::vector<std::string> names = GradientFeatureNames();
  ASSERT_EQ(names.size(), kGradientLength);
  EXPECT_EQ(names.front(), "grad_d0_r0_c0");
  EXPECT_EQ(names[64 * 3 + 8 * 2 + 5], "grad_d3_r2_c5");
  EXPECT_EQ(names.back(), "grad_d7_r7_c7");
}

#ifdef CHARCELL_X86_KERNELS
// The eight AVX2 lanes and the four plain ones give the same bits, on sums of
// any plane and weights: a width that is not a whole number of lanes, grid
// rows that reach few pixel rows or many, and a plane with runs of paper that
// both skip.
TEST(GradientLanes, EveryLaneCountGivesTheSameBits) {
  if (!kernels::HaveGradientAvx2()) GTEST_SKIP() << "no AVX2 here";
  std::mt19937 random(17);
  std::uniform_real_distribution<float> unit(0.0F, 1.0F);
  for (const auto [width, height] : {std::pair{64, 64}, std::pair{13, 40}, std::pair{90, 7}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const int lanesWide = (width + 7) / 8 * 8, stride = lanesWide + 2;
    std::vector<float> padded(static_cast<std::size_t>(stride) * (height + 2), 0.0F);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if ((x / 5 + y / 3) % 2 == 0) padded[static_cast<std::size_t>(y + 1) * stride + x + 1] = unit(random);
    std::array<int, 8> first{}, last{};
    for (int r = 0; r < 8; ++r) {
      first[static_cast<std::size_t>(r)] = std::max(0, r * height / 8 - r);
      last[static_cast<std::size_t>(r)] = std::min(height - 1, (r + 1) * height / 8 + r);
    }
    std::vector<float> down(static_cast<std::size_t>(8 * height)), across(static_cast<std::size_t>(8 * width));
    for (float& w : down) w = unit(random);
    for (float& w : across) w = unit(random);
    const auto sums = [&](auto kernel) {
      std::vector<float> rows(static_cast<std::size_t>(64 * lanesWide), 0.0F), values(kGradientLength);
      kernel(kernels::GradientSums{padded.data(), stride, lanesWide, width, height, first.data(), last.data(),
                                   down.data(), across.data(), rows.data(), values.data()});
      return values;
    };
    const std::vector<float> plain = sums(kernels::SumGradientsPlain), avx2 = sums(kernels::SumGradientsAvx2);
    EXPECT_EQ(std::memcmp(plain.data(), avx2.data(), plain.size() * sizeof(float)), 0);
    EXPECT_GT(*std::max_element(plain.begin(), plain.end()), 0.0F);
  }
}
#endif

}  // namespace
}  // namespace charcell
