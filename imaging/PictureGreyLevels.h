#pragma once

#include "platform/GreyLevels.h"
#include "platform/PixelRows.h"

#include <array>
#include <cstdint>

namespace charcell {

// The grey level of every pixel of the picture as GreyLevel computes it from
// its three bytes; grey levels count as the 24-bit picture they stand for, so
// both forms of one picture give the same levels. An empty picture gives an
// empty one.
GreyLevels PictureGreyLevels(const PixelRows& picture);

// The level PictureGreyLevels gives each byte of a grey picture. GreyLevel of
// a grey pixel is not always its own level (its weights' sum falls short of
// 1 in double), so a byte goes through it as its three bytes would.
const std::array<std::uint8_t, 256>& GreyPixelLevels();

}  // namespace charcell
