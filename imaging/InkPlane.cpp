#include "imaging/InkPlane.h"

#include <algorithm>
#include <cmath>

namespace charcell {

FloatPlane InkOf(const GreyLevels& grey, int split) {
  FloatPlane ink(grey.width, grey.height);
  if (ink.Empty()) return ink;
  std::transform(grey.levels.begin(), grey.levels.end(), ink.values.begin(), [split](std::uint8_t level) {
    return level < split ? static_cast<float>(split - level) / 255.0F : 0.0F;
  });
  return ink;
}

GreyLevels GreyLevelsOfInk(const FloatPlane& ink) {
  GreyLevels grey{ink.width, ink.height, std::vector<std::uint8_t>(ink.values.size())};
  std::transform(ink.values.begin(), ink.values.end(), grey.levels.begin(), [](float value) {
    return static_cast<std::uint8_t>(std::lround(255.0F * (1.0F - std::clamp(value, 0.0F, 1.0F))));
  });
  return grey;
}

}  // namespace charcell
