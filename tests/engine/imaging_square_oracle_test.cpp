// The normalised squares are made the quick way: paper skipped, the first
// moments summed in whole numbers, a grey picture's bytes counted and made ink
// in place. Every record that holds a square's feature must stay as the plain
// definitions give it, bit for bit, so those definitions are written out
// here, pixel by pixel in double, and held to the engine's over a corpus of
// pictures ordinary and not.

#include "imaging/AspectMapping.h"
#include "imaging/AxisTaps.h"
#include "imaging/GreyLevel.h"
#include "imaging/InkPlane.h"
#include "imaging/LineDensityNormalisation.h"
#include "imaging/MomentNormalisation.h"
#include "imaging/PictureGreyLevels.h"
#include "imaging/ResizeBilinear.h"
#include "imaging/SquareNormalisation.h"
#include "platform/Bitmap.h"
#include "workspace/Workspace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace charcell {
namespace {

// ---- The plain definitions ----

int PlainSplit(const GreyLevels& grey) {
  // A histogram is enough, since both class means follow from counts and level sums. An empty or
  // one-level picture leaves one class empty at every t, so the split stays 0 and nothing is ink.
  std::vector<double> counts(256, 0.0);
  for (const std::uint8_t level : grey.levels) counts[level] += 1;
  const double total = static_cast<double>(grey.levels.size());
  double sumAll = 0;
  for (int v = 0; v < 256; ++v) sumAll += v * counts[static_cast<std::size_t>(v)];
  double below = 0, sumBelow = 0, best = 0;
  int split = 0;
  for (int t = 1; t < 256; ++t) {
    // Step t moves level t - 1 into the dark class, so below counts the levels under t and t
    // itself belongs to the paper. PlainInk's strict comparison matches this.
    below += counts[static_cast<std::size_t>(t - 1)];
    sumBelow += (t - 1) * counts[static_cast<std::size_t>(t - 1)];
    const double above = total - below;
    if (below == 0 || above == 0) continue;
    const double difference = sumBelow / below - (sumAll - sumBelow) / above;
    const double between = below * above * difference * difference;
    // Ties go to the later t. With levels 40 and 230 alone, every t from 41 to 230 scores the same
    // and 230 is returned. A strict comparison would return 41 and make the ink fainter.
    if (between >= best && between > 0) {
      best = between;
      split = t;
    }
  }
  return split;
}

// Ink grows from the split down: with split 100, level 99 gives 1/255 and level 0 gives 100/255.
// Split 0 gives no ink, and split 255 makes everything but white ink.
FloatPlane PlainInk(const GreyLevels& grey, int split) {
  FloatPlane ink(grey.width, grey.height);
  for (std::size_t i = 0; i < grey.levels.size(); ++i)
    ink.values[i] = grey.levels[i] < split ? static_cast<float>(split - grey.levels[i]) / 255.0F : 0.0F;
  return ink;
}

// The weights fall on consecutive source pixels starting at first. No weights at all means the
// target pixel reads nothing and comes out 0.
struct PlainTaps {
  int first = 0;
  std::vector<double> weights;
};

// Position counts in pixel indices, so a whole number is a pixel's centre. With sigma 0, position
// 2.25 gives weights 0.75 on pixel 2 and 0.25 on pixel 3. A positive sigma spreads each of the two
// by a Gaussian.
PlainTaps PlainBilinear(double position, int length, double sigma) {
  const double base = std::floor(position), fraction = position - base;
  const int left = static_cast<int>(base);
  // The kernel is cut at three sigma, rounded up: sigma 0.7 gives radius 3, seven weights. With
  // sigma 0 the kernel is the single weight 1.
  const int radius = sigma > 0 ? static_cast<int>(std::ceil(3 * sigma)) : 0;
  std::vector<double> kernel(static_cast<std::size_t>(2 * radius + 1), 1.0);
  if (radius > 0) {
    double sum = 0;
    for (int k = -radius; k <= radius; ++k)
      sum += kernel[static_cast<std::size_t>(k + radius)] = std::exp(-0.5 * k * k / (sigma * sigma));
    // The kernel is made to sum to 1 before the plane's sides cut it. Taps lost past a side are
    // not made up for, so the outside acts as paper and ink fades there.
    for (double& w : kernel) w /= sum;
  }
  // A position far enough outside leaves last below first, and so no taps: position -2 with sigma
  // 0 gives first 0 and last -1.
  const int first = std::max(0, left - radius), last = std::min(length - 1, left + 1 + radius);
  PlainTaps taps{first, {}};
  for (int x = first; x <= last; ++x) {
    double w = 0;
    if (std::abs(x - left) <= radius) w += (1 - fraction) * kernel[static_cast<std::size_t>(x - left + radius)];
    if (std::abs(x - left - 1) <= radius) w += fraction * kernel[static_cast<std::size_t>(x - left - 1 + radius)];
    taps.weights.push_back(w);
  }
  return taps;
}

// Every pixel of the source, paper too, in the taps' order.
FloatPlane PlainResample(const FloatPlane& source, const std::vector<PlainTaps>& columns,
                         const std::vector<PlainTaps>& rows) {
  FloatPlane out(static_cast<int>(columns.size()), static_cast<int>(rows.size()));
  if (out.Empty() || source.Empty()) return out;
  std::vector<double> row(static_cast<std::size_t>(source.width));
  for (int v = 0; v < out.height; ++v) {
    const PlainTaps& down = rows[static_cast<std::size_t>(v)];
    // The row buffer serves every target row, so it must be cleared or the rows above would leak
    // in.
    std::fill(row.begin(), row.end(), 0.0);
    for (std::size_t k = 0; k < down.weights.size(); ++k) {
      const double w = down.weights[k];
      if (w == 0) continue;
      // Source rows are summed down first, then across, all in double. Floating-point sums depend
      // on their order, so swapping the passes or the loops could change the last bits that the
      // tests compare.
      for (int x = 0; x < source.width; ++x)
        row[static_cast<std::size_t>(x)] += w * source.At(x, down.first + static_cast<int>(k));
    }
    for (int u = 0; u < out.width; ++u) {
      const PlainTaps& across = columns[static_cast<std::size_t>(u)];
      double sum = 0;
      for (std::size_t k = 0; k < across.weights.size(); ++k)
        sum += across.weights[k] * row[static_cast<std::size_t>(across.first) + k];
      // The only rounding to float, after both passes.
      out.At(u, v) = static_cast<float>(sum);
    }
  }
  return out;
}

// Two passes, because the variances are taken about the centre that the first one finds. Pixel x
// counts at its middle, x + 0.5, so a lone inked pixel 3 has centre 3.5 and variance 0.
InkMoments PlainMoments(const FloatPlane& ink) {
  InkMoments m;
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x) {
      const double v = ink.At(x, y);
      m.mass += v;
      m.centreX += v * (x + 0.5);
      m.centreY += v * (y + 0.5);
    }
  // Without mass there is nothing to divide by. The centres are then left as undivided sums, so
  // callers must check the mass first, as PlainMoment does.
  if (m.mass <= 0) return m;
  m.centreX /= m.mass;
  m.centreY /= m.mass;
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x) {
      const double v = ink.At(x, y);
      m.varianceX += v * (x + 0.5 - m.centreX) * (x + 0.5 - m.centreX);
      m.varianceY += v * (y + 0.5 - m.centreY) * (y + 0.5 - m.centreY);
    }
  m.varianceX /= m.mass;
  m.varianceY /= m.mass;
  return m;
}

// Maps the ink's centroid to the middle of the square and takes four standard deviations as its
// extent along each axis. A uniform bar 100 long has a sigma of about 28.9 and so an extent of
// about 115.
FloatPlane PlainMoment(const FloatPlane& ink, int size) {
  const InkMoments m = PlainMoments(ink);
  if (size <= 0 || m.mass <= 0) return FloatPlane(size, size);
  const double cx = m.centreX, cy = m.centreY, vx = m.varianceX, vy = m.varianceY;
  // The floor of 1 keeps a line one pixel thin, whose variance is 0, from giving an extent of 0
  // and a division by zero in the scale.
  const double width = std::max(4 * std::sqrt(vx), 1.0), height = std::max(4 * std::sqrt(vy), 1.0);
  const MappedSides sides = MapAspect(width, height, size);
  // Works backwards from each target pixel to its place in the source. With size 64, centre 50 and
  // scale 0.5, k = 32 reads 50 + 0.5 / 0.5 - 0.5 = 50.5, halfway between pixels 50 and 51.
  // Shrinking below 0.7 also smooths, here with sigma 1, so that thin strokes are not stepped
  // over.
  const auto taps = [&](double centre, double scale, int length) {
    std::vector<PlainTaps> all;
    for (int k = 0; k < size; ++k)
      all.push_back(
          PlainBilinear(centre + (k + 0.5 - size / 2.0) / scale - 0.5, length, scale < 0.7 ? 0.5 / scale : 0));
    return all;
  };
  return PlainResample(ink, taps(cx, sides.width / width, ink.width), taps(cy, sides.height / height, ink.height));
}

// Cuts the picture to the box of its ink, weighs each column and row by the paper gaps crossing
// it, and gives each a share of the square in proportion to that weight. Crowded strokes are so
// pushed apart and wide gaps drawn in.
FloatPlane PlainLineDensity(const FloatPlane& ink, int size) {
  // The box starts inside out, so right stays -1 when nothing is above zero. Negative ink doesn't
  // widen the box, though the resampling still sums it.
  int left = ink.width, top = ink.height, right = -1, bottom = -1;
  for (int y = 0; y < ink.height; ++y)
    for (int x = 0; x < ink.width; ++x)
      if (ink.At(x, y) > 0) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (size <= 0 || right < 0) return FloatPlane(size, size);
  const int width = right - left + 1, height = bottom - top + 1;
  // A run of paper between two of ink weighs 1 / its length on each of its pixels.
  const auto densities = [&](int count, int lines, auto isInk, double alpha) {
    // Alpha is every pixel's base weight. It keeps each density above zero, which the inverse
    // mapping below relies on when it divides by one.
    std::vector<double> density(static_cast<std::size_t>(count), alpha);
    for (int line = 0; line < lines; ++line) {
      // No ink seen yet on this line, so paper before the first ink adds nothing; nor does paper
      // after the last, as no later ink closes the run.
      int lastInk = -1;
      for (int i = 0; i < count; ++i) {
        if (!isInk(line, i)) continue;
        // Ink at 2 and 6 adds 1/3 to each of pixels 3, 4 and 5, so a gap adds 1 in all whatever
        // its length. Neighbouring ink pixels have no gap between them and would divide by zero.
        if (lastInk >= 0 && i - lastInk > 1)
          for (int j = lastInk + 1; j < i; ++j) density[static_cast<std::size_t>(j)] += 1.0 / (i - lastInk - 1);
        lastInk = i;
      }
    }
    return density;
  };
  const std::vector<double> columns =
      densities(width, height, [&](int y, int x) { return ink.At(left + x, top + y) > 0; }, 0.05 * height);
  const std::vector<double> rows =
      densities(height, width, [&](int x, int y) { return ink.At(left + x, top + y) > 0; }, 0.05 * width);
  // Leaves a margin of two pixels on each side: size 64 maps the box into 60. Sizes of 4 or less
  // still get a side of 1.
  const MappedSides sides = MapAspect(width, height, std::max(size - 4, 1));
  const auto taps = [&](const std::vector<double>& density, int start, int length, double span) {
    // Entry i is the weight before pixel i, so there is one entry more than there are pixels and
    // the last is the total.
    std::vector<double> cumulative{0.0};
    for (const double d : density) cumulative.push_back(cumulative.back() + d);
    std::vector<PlainTaps> all(static_cast<std::size_t>(size));
    for (int k = 0; k < size; ++k) {
      // The target pixel's place along the mapped span, from 0 to 1. With size 64 and span 60, k =
      // 1 falls at -0.5 / 60, in the margin, and k = 2 at 0.5 / 60.
      const double share = (k + 0.5 - (size - span) / 2) / span;
      // Margin pixels keep their empty taps and so come out 0.
      if (share < 0 || share > 1) continue;
      const double wanted = share * cumulative.back();
      // Finds the pixel in whose share of the weight the wanted sum falls. Leaving the first and
      // last entries out of the search keeps i a valid pixel even when wanted equals the total.
      const auto i = static_cast<std::size_t>(
          std::upper_bound(cumulative.begin() + 1, cumulative.end() - 1, wanted) - cumulative.begin() - 1);
      // Goes linearly within the pixel found. Densities 1 and 3 accumulate to 0, 1, 4; wanted 2.5
      // gives i = 1 and (2.5 - 1) / 3 = 0.5, so the middle of the box's second pixel.
      all[static_cast<std::size_t>(k)] =
          PlainBilinear(start + static_cast<double>(i) + (wanted - cumulative[i]) / density[i] - 0.5, length, 0);
    }
    return all;
  };
  return PlainResample(ink, taps(columns, left, ink.width, sides.width), taps(rows, top, ink.height, sides.height));
}

// ---- The corpus ----

struct Picture {
  std::string what;
  GreyLevels grey;
};

GreyLevels Blank(int width, int height, std::uint8_t level) {
  return {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height, level)};
}

// The seed is fixed and the numbers are reduced by plain modulo, not by a library distribution
// whose results may differ between implementations. Adding or dropping a draw changes every
// picture after it.
std::vector<Picture> Corpus() {
  std::mt19937 random(20261217);
  const auto between = [&](int low, int high) { return low + static_cast<int>(random() % (high - low + 1)); };
  std::vector<Picture> corpus;
  for (int n = 0; n < 240; ++n) {
    // Every eighth picture may reach 420 a side. As n is then even, only strokes, specks and dark
    // pictures get that large.
    const int width = between(1, n % 8 == 0 ? 420 : 140), height = between(1, n % 8 == 0 ? 420 : 140);
    GreyLevels grey = Blank(width, height, static_cast<std::uint8_t>(between(200, 255)));
    std::string what;
    switch (n % 6) {
      case 0:  // strokes, their edges a level between
        what = "strokes";
        for (int s = between(1, 7); s > 0; --s) {
          const int x0 = between(0, width - 1), y0 = between(0, height - 1);
          const int x1 = std::min(width - 1, x0 + between(0, width)), y1 = std::min(height - 1, y0 + between(0, 8));
          const bool across = random() % 2 == 0;
          // A limit drawn in a loop's condition is drawn anew at every check, so an upright stroke
          // gets a ragged right edge and a chance to end at each row.
          for (int y = y0; y <= (across ? y1 : std::min(height - 1, y0 + between(0, height))); ++y)
            for (int x = x0; x <= (across ? x1 : std::min(width - 1, x0 + between(0, 8))); ++x)
              grey.levels[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(between(10, 140));
        }
        break;
      case 1:  // noise over every level
        what = "noise";
        for (std::uint8_t& level : grey.levels) level = static_cast<std::uint8_t>(random());
        break;
      case 2:  // a few specks on flat paper
        what = "specks";
        // May draw no specks at all, which leaves the paper flat.
        for (int s = between(0, 4); s > 0; --s)
          grey.levels[static_cast<std::size_t>(between(0, width * height - 1))] =
              static_cast<std::uint8_t>(between(0, 99));
        break;
      case 3:  // a ramp across
        what = "ramp";
        for (int y = 0; y < height; ++y)
          for (int x = 0; x < width; ++x)
            grey.levels[static_cast<std::size_t>(y) * width + x] =
                static_cast<std::uint8_t>(255 * x / std::max(width - 1, 1));
        break;
      case 4:  // two levels, nearly all ink: the largest sums
        what = "dark";
        // The best split here is 250, the largest of the ties, so the dark pixels carry 250/255 of
        // ink each and the bright ones none.
        for (std::uint8_t& level : grey.levels) level = random() % 16 == 0 ? 250 : 0;
        break;
      default:  // one level
        what = "flat";
        break;
    }
    corpus.push_back({what + " " + std::to_string(width) + "x" + std::to_string(height), std::move(grey)});
  }
  return corpus;
}

// Comparing bytes is stricter than ==: it tells 0.0 from -0.0, and would take a NaN as equal to
// the same NaN.
bool SameBits(const InkMoments& a, const InkMoments& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameBits(const FloatPlane& a, const FloatPlane& b) {
  return a.width == b.width && a.height == b.height &&
         std::memcmp(a.values.data(), b.values.data(), a.values.size() * sizeof(float)) == 0;
}

TEST(NormalisedSquares, AreThePlainDefinitionsBitForBitForGreyAndColourPictures) {
  for (const Picture& picture : Corpus()) {
    // A grey byte's level is GreyLevel of its three bytes, as the 24-bit copy's is.
    GreyLevels levels = picture.grey;
    // The engine sees every picture through GreyLevel, so the plain side must too, before the
    // split is sought. Otherwise any rounding in it would show up as a difference.
    for (std::uint8_t& level : levels.levels) level = static_cast<std::uint8_t>(GreyLevel(level, level, level));
    const int split = PlainSplit(levels);
    const FloatPlane ink = PlainInk(levels, split);
    const Bitmap colour = BitmapOfGreyLevels(picture.grey);
    for (const PixelRows& rows : {PixelRowsOf(picture.grey), PixelRowsOf(colour)}) {
      const std::string what = picture.what + (rows.channels == 1 ? ", grey" : ", 24-bit");
      EXPECT_TRUE(SameBits(InkOfPicture(rows), ink)) << what;
      EXPECT_TRUE(SameBits(MomentsOfInk(InkOfPicture(rows)), PlainMoments(ink))) << what;
      // A split given by the caller, not found from the picture: the paper becomes ink too, unless
      // it is white.
      EXPECT_TRUE(SameBits(InkOfPicture(rows, 255), PlainInk(levels, 255))) << what;
      // The odd size puts the square's centre in the middle of a pixel, at 4.5, and leaves line
      // density only 5 pixels inside its margin.
      for (const int size : {64, 9}) {
        EXPECT_TRUE(SameBits(NormalisedSquare(rows, SquareNormalisation::Moment, size), PlainMoment(ink, size)))
            << what << ", moment, " << size;
        EXPECT_TRUE(
            SameBits(NormalisedSquare(rows, SquareNormalisation::LineDensity, size), PlainLineDensity(ink, size)))
            << what << ", line density, " << size;
      }
      GreyLevels cell{CellWidth, CellHeight, {}};
      if (!levels.Empty()) ResizeBilinear(levels, cell);
      // The cell's ink uses the split of the full picture. One sought again in the resized levels
      // could differ, since resizing blends ink with paper.
      EXPECT_TRUE(SameBits(NormalisedSquare(rows, SquareNormalisation::Cell, 64), PlainInk(cell, split))) << what;
    }
  }
}

// The resampling's vertical pass has vector lanes; each lane path, taps wide
// and narrow, in the plane and past its sides, is the plain sum.
TEST(ResampleByTaps, EveryLanePathIsThePlainSum) {
  std::mt19937 random(11);
  for (const Picture& picture : Corpus()) {
    if (picture.grey.Empty()) continue;
    const FloatPlane ink = PlainInk(picture.grey, PlainSplit(picture.grey));
    // Sigma is 0, 0.7, 1.4 or 2.1, so the kernel's radius is 0, 3, 5 or 7.
    const double sigma = static_cast<double>(random() % 4) * 0.7;
    const int size = 5 + static_cast<int>(random() % 70);
    AxisTaps columns, rows;
    std::vector<PlainTaps> plainColumns, plainRows;
    for (int k = 0; k < size; ++k) {
      // Positions run from 2 before the plane to just under 2 past its far side, so some taps are
      // cut at a side and, with sigma 0, some targets have none.
      const double x = (static_cast<double>(random() % 1000) / 1000.0) * (ink.width + 4) - 2;
      const double y = (static_cast<double>(random() % 1000) / 1000.0) * (ink.height + 4) - 2;
      columns.AddBilinear(x, ink.width, SmoothingKernel(sigma));
      rows.AddBilinear(y, ink.height, SmoothingKernel(sigma));
      plainColumns.push_back(PlainBilinear(x, ink.width, sigma));
      plainRows.push_back(PlainBilinear(y, ink.height, sigma));
    }
    // One plain result serves both lane choices, so they are also held to each other.
    const FloatPlane plain = PlainResample(ink, plainColumns, plainRows);
    for (const VectorLanes lanes : {VectorLanes::Plain, VectorLanes::WhereAvailable})
      EXPECT_TRUE(SameBits(ResampleByTaps(ink, columns, rows, lanes), plain))
          << picture.what << (lanes == VectorLanes::Plain ? ", plain lanes" : ", widest lanes");
  }
}

// Ink of values a picture never gives (below 2^-8, above 1, negative) takes
// the pixel-by-pixel sums; so does ink whose sums pass 2^53 of 2^-32.
TEST(NormalisedSquares, InkNoPictureGivesTakesTheSumsPixelByPixel) {
  std::mt19937 random(7);
  // About a third of the pixels are exactly 0, so that skipping paper is tried along with the
  // unusual values.
  const auto plane = [&](int width, int height, auto value) {
    FloatPlane ink(width, height);
    for (float& v : ink.values) v = random() % 3 == 0 ? 0.0F : value();
    return ink;
  };
  const std::vector<std::pair<std::string, FloatPlane>> planes = {
      {"tiny", plane(50, 40, [&] { return static_cast<float>(random() % 1000) * 1e-6F; })},
      {"above one", plane(50, 40, [&] { return 1.0F + static_cast<float>(random() % 1000) / 7.0F; })},
      {"negative", plane(50, 40, [&] { return static_cast<float>(static_cast<int>(random() % 200) - 50) / 255.0F; })},
      {"thirds", plane(70, 30, [&] { return static_cast<float>(random() % 3 + 1) / 3.0F; })},
      // A level's ink, fine to 2^-31, over so many pixels that a double's sum rounds.
      {"large sums", plane(1000, 800, [&] { return static_cast<float>(random() % 255 + 1) / 255.0F; })},
  };
  for (const auto& [what, ink] : planes) {
    // These calls take the ink itself, with no split on the way that would confine its values to a
    // picture's range.
    EXPECT_TRUE(SameBits(MomentsOfInk(ink), PlainMoments(ink))) << what;
    EXPECT_TRUE(SameBits(MomentNormalised(ink, 64), PlainMoment(ink, 64))) << what;
    EXPECT_TRUE(SameBits(LineDensityNormalised(ink, 64), PlainLineDensity(ink, 64))) << what;
  }
}

}  // namespace
}  // namespace charcell
