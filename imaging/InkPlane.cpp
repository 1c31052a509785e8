#include "imaging/InkPlane.h"

#include "imaging/BetweenClassOtsu.h"
#include "imaging/LevelCounts.h"
#include "imaging/PictureGreyLevels.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace charcell {

std::array<float, 256> InkOfLevels(int split) {
  std::array<float, 256> ink{};
  for (int level = 0; level < std::min(split, 256); ++level)
    ink[static_cast<std::size_t>(level)] = static_cast<float>(split - level) / 255.0F;
  return ink;
}

FloatPlane InkOf(const GreyLevels& grey, int split) {
  // A level's ink once a level, not once a pixel.
  const std::array<float, 256> inkOfLevel = InkOfLevels(split);
  std::vector<float> ink(grey.levels.size());
  std::transform(grey.levels.begin(), grey.levels.end(), ink.begin(),
                 [&inkOfLevel](std::uint8_t level) { return inkOfLevel[level]; });
  return FloatPlane(grey.width, grey.height, std::move(ink));
}

FloatPlane InkOfPicture(const PixelRows& picture, std::optional<int> split) {
  if (picture.Empty()) return {};
  if (picture.channels != 1) {
    const GreyLevels grey = PictureGreyLevels(picture);
    return InkOf(grey, split ? *split : BetweenClassSplit(grey));
  }
  // A grey picture's bytes are counted and made ink where they stand, each
  // byte's level looked up once a byte value, not once a pixel: the same
  // counts and ink as its levels give.
  const std::array<std::uint8_t, 256>& levelOf = GreyPixelLevels();
  if (!split) {
    const LevelCounts bytes = CountLevels(picture.top, picture.width, picture.height, picture.step);
    LevelCounts levels{};
    for (std::size_t v = 0; v < 256; ++v) levels[levelOf[v]] += bytes[v];
    split = BetweenClassSplit(levels);
  }
  const std::array<float, 256> inkOfLevel = InkOfLevels(*split);
  std::array<float, 256> inkOfByte{};
  for (std::size_t v = 0; v < 256; ++v) inkOfByte[v] = inkOfLevel[levelOf[v]];
  std::vector<float> ink(static_cast<std::size_t>(picture.width) * picture.height);
  float* out = ink.data();
  for (int y = 0; y < picture.height; ++y) {
    const std::uint8_t* row = picture.Row(y);
    for (int x = 0; x < picture.width; ++x) *out++ = inkOfByte[row[x]];
  }
  return FloatPlane(picture.width, picture.height, std::move(ink));
}

GreyLevels GreyLevelsOfInk(const FloatPlane& ink) {
  GreyLevels grey{ink.width, ink.height, std::vector<std::uint8_t>(ink.values.size())};
  std::transform(ink.values.begin(), ink.values.end(), grey.levels.begin(), [](float value) {
    return static_cast<std::uint8_t>(std::lround(255.0F * (1.0F - std::clamp(value, 0.0F, 1.0F))));
  });
  return grey;
}

}  // namespace charcell
