#include "engine/imaging_pixels_fixtures.h"
#include "imaging/ImagingCommands.h"
#include "imaging/Otsu.h"
#include "imaging/ResizeBilinear.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <stdexcept>

#include <string>
#include <utility>
#include <vector>

namespace charcell {
namespace {

using testing::Bgr;
using testing::SetPixel;
using testing::Solid;

// A grey picture, width pixels wide, holding each (level, count) in turn, row
// by row; the count of pixels must fill whole rows.
Bitmap GreyLevels(const std::vector<std::pair<int, int>>& levels, int width) {
  int total = 0;
  for (const auto& [level, count] : levels) total += count;
  Bitmap picture(width, total / width);
  int index = 0;
  for (const auto& [level, count] : levels)
    for (int n = 0; n < count; ++n, ++index) SetPixel(picture, index % width, index / width, {level, level, level});
  return picture;
}

// A picture's blue bytes as the levels of a grey picture, which the search
// counts straight from the levels and must judge as the picture they widen to.
::charcell::GreyLevels BlueLevels(const Bitmap& picture) {
  ::charcell::GreyLevels grey{picture.Width(), picture.Height(), {}};
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) grey.levels.push_back(picture.ScanLine(y)[3 * x]);
  return grey;
}

TEST(OtsuThreshold, MinimisesThePlainSumOfTheClassVariances) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> levels;
    int width;
    int threshold;
  };
  const Case cases[] = {
      {"two pairs, equal scores from 60 to 179", {{40, 10}, {60, 10}, {180, 10}, {200, 10}}, 8, 60},
      {"two close pairs", {{30, 10}, {31, 10}, {200, 10}, {201, 10}}, 8, 31},
      {"black and white", {{0, 20}, {255, 20}}, 8, 255},
      // 50 to 199 split into two single levels and are replaced; below and
      // above score the same, so the first candidate stays.
      {"two levels", {{50, 20}, {200, 20}}, 8, 0},
      {"one level", {{77, 12}}, 4, 0},
      // Unweighted: 826 below 100 against 2500 from 100; weighting the classes
      // by their pixels would turn this round (757 against 417) and give 100.
      {"the variances are not weighted", {{0, 1}, {100, 1}, {200, 10}}, 4, 0},
      {"nine white pixels in the black cell", {{0, CellWidth * CellHeight - 9}, {255, 9}}, CellWidth, 255},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OtsuThreshold(GreyLevels(c.levels, c.width)), c.threshold) << c.name;
    EXPECT_EQ(OtsuThreshold(BlueLevels(GreyLevels(c.levels, c.width))), c.threshold) << c.name << ", as levels";
  }
}

// Every count of white pixels in the black cell is a black-and-white picture:
// all splits but the last are between single levels, so 255 must win.
TEST(OtsuThreshold, AnyBinarisedCellProposes255) {
  for (int white = 1; white < CellWidth * CellHeight; white += 37) {
    const Bitmap cell = GreyLevels({{0, CellWidth * CellHeight - white}, {255, white}}, CellWidth);
    ASSERT_EQ(OtsuThreshold(cell), 255) << white << " white pixels";
  }
}

// The search the plain way: every candidate, every level of each class, all
// 256 x 768 terms, as the reference for the faster search. Eight thresholds
// are walked side by side, each with its own sums in the design's order, only
// so that a corpus of tens of thousands of pictures takes seconds.
int PlainOtsu(const Bitmap& picture) {
  std::array<std::int64_t, 256> counts{};
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) ++counts[picture.ScanLine(y)[3 * x]];
  std::array<float, 256> p{};
  for (int i = 0; i < 256; ++i)
    p[i] = static_cast<float>(double(counts[i]) / (3.0 * picture.Width() * picture.Height()));
  constexpr int kSide = 8;
  // The variances of the classes first[j] to last[j], level by level; a
  // level outside a class leaves its sums as they are.
  auto variances = [&](const std::array<int, kSide>& first, const std::array<int, kSide>& last) {
    std::array<float, kSide> w{}, m{}, s{};
    const int begin = *std::min_element(first.begin(), first.end());
    const int end = *std::max_element(last.begin(), last.end());
    for (int i = begin; i <= end; ++i)
      for (int j = 0; j < kSide; ++j) {
        const float sum = static_cast<float>(double(w[j]) + p[i]);
        w[j] = first[j] <= i && i <= last[j] ? sum : w[j];
      }
    for (int i = begin; i <= end; ++i)
      for (int j = 0; j < kSide; ++j) {
        const float sum = static_cast<float>(m[j] + double(i) * p[i] / double(w[j]));
        m[j] = first[j] <= i && i <= last[j] && w[j] != 0 ? sum : m[j];
      }
    for (int i = begin; i <= end; ++i)
      for (int j = 0; j < kSide; ++j) {
        const float sum = static_cast<float>(s[j] + (i - double(m[j])) * (i - double(m[j])) * p[i] / double(w[j]));
        s[j] = first[j] <= i && i <= last[j] && w[j] != 0 ? sum : s[j];
      }
    return s;
  };
  int best = 0;
  float bestScore = 0;
  for (int t0 = 0; t0 < 256; t0 += kSide) {
    std::array<int, kSide> zero{}, t{}, above{}, top{};
    for (int j = 0; j < kSide; ++j) t[j] = t0 + j, above[j] = t0 + j + 1, top[j] = 255;
    const std::array<float, kSide> lower = variances(zero, t), upper = variances(above, top);
    for (int j = 0; j < kSide; ++j) {
      float score = static_cast<float>(double(lower[j]) + upper[j]);
      if (score == 0) score = 1.590898e18f;
      if (t[j] == 0 || score < bestScore) best = t[j], bestScore = score;
    }
  }
  return best;
}

// Both ways of the search's lanes, the AVX registers and the SSE2 pairs
// every x86-64 processor has, are held to the plain search.
TEST(OtsuThreshold, AgreesWithThePlainSearchOnVariedPictures) {
  std::mt19937 random(7);
  for (int round = 0; round < 60; ++round) {
    const int levels = 1 + round % 12 * (round % 3 == 0 ? 20 : 1);
    std::vector<int> palette(levels);
    for (int& level : palette) level = static_cast<int>(random() % 256);
    Bitmap picture(CellWidth, CellHeight);
    for (int y = 0; y < CellHeight; ++y)
      for (int x = 0; x < CellWidth; ++x) {
        const int level = palette[random() % levels];
        SetPixel(picture, x, y, {level, 0, 0});
      }
    const int expected = PlainOtsu(picture);
    for (const VectorLanes lanes : testing::kEveryLanes) {
      ASSERT_EQ(OtsuThreshold(picture, lanes), expected) << "round " << round << " by " << testing::AvxLanesName(lanes);
      ASSERT_EQ(OtsuThreshold(BlueLevels(picture), lanes), expected)
          << "round " << round << ", as levels, by " << testing::AvxLanesName(lanes);
    }
  }
}

// The search scores exactly only the splits that its bounds cannot rule out,
// so the hard pictures are those whose best splits score nearly alike:
// histograms mirrored about a level (equal scores in exact arithmetic, and
// floats that differ in the last bits), smooth hills of many levels with a
// flat bottom, and pictures so large that single pixels weigh little.
TEST(OtsuThreshold, AgreesWithThePlainSearchWhereSplitsScoreNearlyAlike) {
  std::mt19937 random(23);
  for (int round = 0; round < 400; ++round) {
    const int width = round % 5 == 0 ? 400 : CellWidth;
    const int height = round % 5 == 0 ? 300 : CellHeight;
    std::array<double, 256> weight{};
    const int kind = round % 3;
    const int spread = 1 + static_cast<int>(random() % 60);
    const int centre = 128 + static_cast<int>(random() % 41) - 20;
    for (int level = 0; level < 256; ++level) {
      const int d = std::abs(level - centre);
      if (kind != 2 && d > 100) continue;  // so that every level has its twin
      if (kind == 0) {  // mirrored pairs about the centre
        weight[level] = d <= spread ? 1.0 + static_cast<double>((d * 7919) % 13) : 0.0;
      } else if (kind == 1) {  // a hill between two mirrored ones: two best splits
        weight[level] = std::exp(-std::pow((d - spread) / 4.0, 2)) + 0.7 * std::exp(-d * d / 9.0);
      } else {  // one broad hill over every level
        weight[level] = 1.0 + std::exp(-std::pow(d / (4.0 + spread), 2)) * (1 + random() % 3);
      }
    }
    double total = 0;
    for (double w : weight) total += w;
    Bitmap picture(width, height);
    std::discrete_distribution<int> pick(weight.begin(), weight.end());
    // Mirrored histograms are mirrored exactly: each pixel gets its twin.
    int level = 0;
    for (int index = 0; index < width * height; ++index) {
      level = kind != 2 && index % 2 == 1 ? 2 * centre - level : pick(random);
      SetPixel(picture, index % width, index / width, {level, 0, 0});
    }
    const int expected = PlainOtsu(picture);
    for (const VectorLanes lanes : testing::kEveryLanes) {
      ASSERT_EQ(OtsuThreshold(picture, lanes), expected)
          << "round " << round << ", kind " << kind << " by " << testing::AvxLanesName(lanes);
      ASSERT_EQ(OtsuThreshold(BlueLevels(picture), lanes), expected)
          << "round " << round << ", kind " << kind << ", as levels, by " << testing::AvxLanesName(lanes);
    }
  }
}

// A character as the batch's benchmark draws one (bench/make_characters.py):
// strokes of ink on slightly noisy paper, at the given size and shades, then
// resampled to the cell as the road does, edges blurred to in-between levels.
Bitmap CharacterCell(std::mt19937& random, int width, int height) {
  struct Stroke {
    bool horizontal;
    int at, low, high, thick;
  };
  std::vector<Stroke> strokes(3 + random() % 5);
  for (Stroke& s : strokes) {
    s.horizontal = random() % 2 == 0;
    const int along = s.horizontal ? width : height, across = s.horizontal ? height : width;
    s.at = across / 8 + static_cast<int>(random() % static_cast<unsigned>(across * 3 / 4));
    s.low = static_cast<int>(random() % static_cast<unsigned>(along / 2));
    s.high = along / 2 + static_cast<int>(random() % static_cast<unsigned>(along / 2));
    s.thick = 1 + static_cast<int>(random() % static_cast<unsigned>(std::max(2, across / 12)));
  }
  const int ink = static_cast<int>(random() % 90);
  const int paper = 150 + static_cast<int>(random() % 90);
  const int noise = 1 + static_cast<int>(random() % 20);
  const int seed = static_cast<int>(random() % 1000);
  const Bitmap source = testing::Painted(width, height, [&](int x, int y) {
    for (const Stroke& s : strokes) {
      const int along = s.horizontal ? x : y, across = s.horizontal ? y : x;
      if (s.low <= along && along <= s.high && std::abs(across - s.at) <= s.thick / 2) return Bgr{ink, ink + 5, ink + 10};
    }
    const int shade = std::min(255, paper + (x * 7 + y * 13 + seed) % noise);
    return Bgr{shade, shade, shade};
  });
  Bitmap cell(CellWidth, CellHeight);
  ResizeBilinear(source, cell);
  return cell;
}

// A picture holding `pixels` pixels of levels drawn from the weights, each
// followed by its mirror image about `centre` where `mirrored`: every level
// then has its twin, the classes on either side of the centre score the same
// in exact arithmetic, and only the float rounding tells them apart.
Bitmap Drawn(std::mt19937& random, int width, int height, const std::vector<double>& weights, bool mirrored,
             int centre) {
  std::discrete_distribution<int> pick(weights.begin(), weights.end());
  Bitmap picture(width, height);
  int level = 0;
  for (int index = 0; index < width * height; ++index) {
    level = mirrored && index % 2 == 1 ? 2 * centre - level : pick(random);
    SetPixel(picture, index % width, index / width, {level, 0, 0});
  }
  return picture;
}

// Levels symmetric about a centre, within reach of their twins.
std::vector<double> MirrorableWeights(std::mt19937& random, int centre, int reach, int levels) {
  std::vector<double> weights(256);
  for (int n = 0; n < levels; ++n) {
    const int level = centre - static_cast<int>(random() % static_cast<unsigned>(reach + 1));
    weights[static_cast<std::size_t>(level)] += 1.0 + random() % 5;
  }
  return weights;
}

// `levels` distinct levels in equal counts, evenly spaced or not: an even
// spacing is mirrored, and its middle splits tie in exact arithmetic.
Bitmap EqualCounts(std::mt19937& random, int levels, bool even) {
  std::vector<int> chosen;
  const int step = 1 + static_cast<int>(random() % static_cast<unsigned>(255 / (levels - 1)));
  const int start = static_cast<int>(random() % static_cast<unsigned>(256 - step * (levels - 1)));
  for (int n = 0; n < levels; ++n) chosen.push_back(start + n * step);
  if (!even)
    for (int& level : chosen) level = static_cast<int>(random() % 256);
  const int each = 1 + static_cast<int>(random() % 40);
  Bitmap picture(levels, each);
  for (int y = 0; y < each; ++y)
    for (int x = 0; x < levels; ++x) SetPixel(picture, x, y, {chosen[static_cast<std::size_t>(x)], 0, 0});
  return picture;
}

// The faster search is held to the plain one over a corpus of the pictures it
// meets and of those where the float rounding alone decides between splits,
// on both ways of its lanes. A bound on a class's variance that is too tight
// by its rounding leaves out the split that the floats make the least, and
// gives another threshold on some of the near ties.
TEST(OtsuThreshold, AgreesWithThePlainSearchOverACorpus) {
  struct Family {
    const char* name;
    int pictures;
    std::function<Bitmap(std::mt19937&)> picture;
  };
  const auto big = [](std::mt19937& random) { return random() % 8 == 0; };
  const Family families[] = {
      {"character cells", 8000,
       [](std::mt19937& random) {
         return CharacterCell(random, 40 + static_cast<int>(random() % 200), 40 + static_cast<int>(random() % 260));
       }},
      {"random palettes in cells", 6000,
       [](std::mt19937& random) {
         const int levels = 1 + static_cast<int>(random() % (random() % 2 ? 12 : 256));
         std::vector<double> weights(256);
         for (int n = 0; n < levels; ++n) weights[random() % 256] += 1.0 + random() % 9;
         return Drawn(random, CellWidth, CellHeight, weights, false, 0);
       }},
      {"mirrored histograms", 6000,
       [&](std::mt19937& random) {
         const int centre = 20 + static_cast<int>(random() % 216);
         const int reach = 1 + static_cast<int>(random() % static_cast<unsigned>(std::min(centre, 255 - centre)));
         const auto weights = MirrorableWeights(random, centre, reach, 2 + static_cast<int>(random() % 30));
         return big(random) ? Drawn(random, 400, 300, weights, true, centre)
                            : Drawn(random, CellWidth, CellHeight, weights, true, centre);
       }},
      {"mirrored, then one pixel nudged", 3000,
       [&](std::mt19937& random) {
         const int centre = 20 + static_cast<int>(random() % 216);
         const int reach = 1 + static_cast<int>(random() % static_cast<unsigned>(std::min(centre, 255 - centre)));
         const auto weights = MirrorableWeights(random, centre, reach, 2 + static_cast<int>(random() % 30));
         Bitmap picture = big(random) ? Drawn(random, 400, 300, weights, true, centre)
                                      : Drawn(random, CellWidth, CellHeight, weights, true, centre);
         std::uint8_t& pixel = picture.ScanLine(0)[0];
         pixel = static_cast<std::uint8_t>(pixel == 0 ? 1 : pixel - 1);
         return picture;
       }},
      {"few levels in equal counts, evenly spaced", 4000,
       [](std::mt19937& random) { return EqualCounts(random, 3 + static_cast<int>(random() % 6), true); }},
      {"few levels in equal counts", 4000,
       [](std::mt19937& random) { return EqualCounts(random, 3 + static_cast<int>(random() % 6), false); }},
      {"four levels in any counts", 4000,
       [](std::mt19937& random) {
         std::vector<double> weights(256);
         for (int n = 0; n < 4; ++n) weights[random() % 256] = 1.0 + random() % 50;
         return Drawn(random, 24, 20, weights, false, 0);
       }},
      {"400 x 300 pictures of smooth hills", 300,
       [](std::mt19937& random) {
         std::vector<double> weights(256);
         const double centre = random() % 256, spread = 2.0 + random() % 60;
         for (int level = 0; level < 256; ++level)
           weights[static_cast<std::size_t>(level)] = std::exp(-std::pow((level - centre) / spread, 2)) +
                                                      0.3 * std::exp(-std::pow((level - 255 + centre) / 9.0, 2));
         return Drawn(random, 400, 300, weights, false, 0);
       }},
  };
  std::mt19937 random(2027);
  for (const Family& family : families) {
    int differences = 0;
    std::string first;
    for (int n = 0; n < family.pictures; ++n) {
      const Bitmap picture = family.picture(random);
      const ::charcell::GreyLevels levels = BlueLevels(picture);
      const int expected = PlainOtsu(picture);
      for (const VectorLanes lanes : testing::kEveryLanes) {
        for (const bool asLevels : {false, true}) {
          const int threshold = asLevels ? OtsuThreshold(levels, lanes) : OtsuThreshold(picture, lanes);
          if (threshold == expected) continue;
          if (differences++ == 0)
            first = "picture " + std::to_string(n) + (asLevels ? " as levels" : "") + " by " +
                    testing::AvxLanesName(lanes) + ": " + std::to_string(threshold) + " instead of " +
                    std::to_string(expected);
        }
      }
    }
    EXPECT_EQ(differences, 0) << family.name << ", first " << first;
  }
}

TEST(OtsuThreshold, JudgesAColourPictureByItsBlueByteAlone) {
  Bitmap picture = GreyLevels({{40, 10}, {60, 10}, {180, 10}, {200, 10}}, 8);
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      std::uint8_t* p = picture.ScanLine(y) + 3 * x;
      p[1] = static_cast<std::uint8_t>(x * 30);
      p[2] = static_cast<std::uint8_t>(255 - y * 40);
    }
  EXPECT_EQ(OtsuThreshold(picture), 60);
}

TEST(OtsuThreshold, RefusesAPictureWithoutPixels) {
  for (const Bitmap& picture : {Bitmap(), Bitmap(0, 5), Bitmap(5, 0)}) {
    try {
      OtsuThreshold(picture);
      ADD_FAILURE() << "a threshold for a picture of " << picture.Width() << " x " << picture.Height();
    } catch (const std::invalid_argument& refusal) {
      EXPECT_EQ(std::string(refusal.what()), "OtsuThreshold: the picture holds no pixel");
    }
  }
}

TEST(ProposeOtsuThreshold, ProposesFromTheSecondPictureAndChangesNothing) {
  auto ws = Workspace::Create();
  ws->Image2 = GreyLevels({{30, 10}, {31, 10}, {200, 10}, {201, 10}}, 8);
  ws->Threshold = 12;

  EXPECT_EQ(ProposeOtsuThreshold(*ws), 31);
  EXPECT_EQ(ws->Threshold, 12);

  ws->Image2 = Bitmap();
  ws->Image1 = Solid(5, 5, {0, 0, 0});  // the second view is what counts
  EXPECT_THROW(ProposeOtsuThreshold(*ws), MissingPicture);
}

}  // namespace
}  // namespace charcell
