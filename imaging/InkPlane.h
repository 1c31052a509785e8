#pragma once

#include "platform/GreyLevels.h"
#include "platform/PixelRows.h"
#include "workspace/FloatPlane.h"

#include <array>
#include <optional>

namespace charcell {

// Dark ink on light paper as ink: (split - level) / 255 where the level is
// below the split, 0 (paper) elsewhere; so ink lies in [0, 1] and grows with
// the darkness. `split` is usually BetweenClassSplit of the picture.
FloatPlane InkOf(const GreyLevels& grey, int split);

// The ink of each of the 256 levels at that split, as InkOf gives it.
std::array<float, 256> InkOfLevels(int split);

// The picture's ink at its own split: InkOf of its PictureGreyLevels at their
// BetweenClassSplit, or at `split` when one is given.
FloatPlane InkOfPicture(const PixelRows& picture, std::optional<int> split = std::nullopt);

// Ink shown as a picture again: black (0) for ink 1, white (255) for paper,
// 255 (1 - ink) rounded to the nearest level between, ink outside [0, 1]
// taken as its nearest end. For looking at a normalised square and for
// learning from it as from a cell.
GreyLevels GreyLevelsOfInk(const FloatPlane& ink);

}  // namespace charcell
