#pragma once

#include "platform/GreyLevels.h"
#include "platform/PixelRows.h"

namespace charcell {

// The grey level of every pixel of the picture as GreyLevel computes it from
// its three bytes; grey levels count as the 24-bit picture they stand for, so
// both forms of one picture give the same levels. An empty picture gives an
// empty one.
GreyLevels PictureGreyLevels(const PixelRows& picture);

}  // namespace charcell
