#pragma once

#include "platform/GreyLevels.h"
#include "workspace/FloatPlane.h"

namespace charcell {

// Dark ink on light paper as ink: (split - level) / 255 where the level is
// below the split, 0 (paper) elsewhere; so ink lies in [0, 1] and grows with
// the darkness. `split` is usually BetweenClassSplit of the picture.
FloatPlane InkOf(const GreyLevels& grey, int split);

}  // namespace charcell
