#include "imaging/InkPlane.h"

#include <algorithm>

namespace charcell {

FloatPlane InkOf(const GreyLevels& grey, int split) {
  FloatPlane ink(grey.width, grey.height);
  if (ink.Empty()) return ink;
  std::transform(grey.levels.begin(), grey.levels.end(), ink.values.begin(), [split](std::uint8_t level) {
    return level < split ? static_cast<float>(split - level) / 255.0F : 0.0F;
  });
  return ink;
}

}  // namespace charcell
