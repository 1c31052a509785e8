#pragma once

#include "platform/Bitmap.h"

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace charcell {

// A picture of grey levels, row by row from the top, `width` a row, with no
// padding: as the containers of samples store theirs (after turning them to
// ink dark and paper light) and as a (height, width) array holds them. It
// stands for the 24-bit picture with the level in blue, green and red, and is
// measured as that picture would be, without being widened to it first.
struct GreyLevels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> levels;

  bool Empty() const { return width <= 0 || height <= 0; }
  const std::uint8_t* Row(int y) const { return levels.data() + static_cast<std::size_t>(y) * width; }

  friend bool operator==(const GreyLevels&, const GreyLevels&) = default;
};

// A picture held in memory, in either form.
using HeldPicture = std::variant<Bitmap, GreyLevels>;

struct PictureSize {
  int width;
  int height;
};

// The size of a picture in either form; an empty one has a side of 0.
PictureSize SizeOf(const HeldPicture& picture);

// The 24-bit picture the levels stand for. Throws a Failure when the memory
// cannot be had.
Bitmap BitmapOfGreyLevels(const GreyLevels& grey);

// The picture as a 24-bit one, widening grey levels.
Bitmap BitmapOf(const HeldPicture& picture);

// The grey levels of a picture whose every pixel is grey, or nothing.
std::optional<GreyLevels> GreyLevelsOf(const Bitmap& picture);

}  // namespace charcell
