#pragma once

#include "platform/Bitmap.h"

#include <cstdint>
#include <span>

namespace charcell {

// The picture of grey levels given row by row from the top, `width` a row,
// as the program's 24-bit picture (the level in blue, green and red). The
// containers' readers turn their pixels into levels with ink dark and paper
// light first. Throws a Failure when the memory cannot be had.
Bitmap GreyPicture(int width, int height, std::span<const std::uint8_t> levels);

}  // namespace charcell
