#pragma once

namespace charcell {

// The grey level of a pixel from its three stored bytes. The first byte is
// blue, yet it carries the 0.299 weight: the order of the terms and the double
// arithmetic are kept so that every operation agrees on the same levels.
inline int GreyLevel(int blue, int green, int red) {
  return static_cast<int>((0.299 * blue + 0.587 * green) + 0.114 * red);
}

}  // namespace charcell
