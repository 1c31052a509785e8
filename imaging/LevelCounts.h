#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace charcell {

// How many pixels hold each of the 256 levels.
using LevelCounts = std::array<std::uint64_t, 256>;

// The counts of the bytes of `height` rows of `width` bytes, each row `step`
// bytes after the one before it.
LevelCounts CountLevels(const std::uint8_t* top, int width, int height, std::ptrdiff_t step);

}  // namespace charcell
