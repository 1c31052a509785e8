#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace charcell {

// A plane of real values, row by row from the top, `width` a row, with no
// padding: the ink of a picture and the squares it is normalised into, which
// the gradient feature measures. Outside its bounds a plane is taken as 0,
// paper.
struct FloatPlane {
  int width = 0;
  int height = 0;
  std::vector<float> values;

  FloatPlane() = default;
  FloatPlane(int w, int h)
      : width(w > 0 && h > 0 ? w : 0), height(w > 0 && h > 0 ? h : 0),
        values(static_cast<std::size_t>(width) * height, 0.0F) {}
  // Values already made, width * height of them row by row, not filled with paper first.
  FloatPlane(int w, int h, std::vector<float> made)
      : width(w > 0 && h > 0 ? w : 0), height(w > 0 && h > 0 ? h : 0), values(std::move(made)) {
    values.resize(static_cast<std::size_t>(width) * height);
  }

  bool Empty() const { return width <= 0 || height <= 0; }
  float At(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
  float& At(int x, int y) { return values[static_cast<std::size_t>(y) * width + x]; }

  friend bool operator==(const FloatPlane&, const FloatPlane&) = default;
};

}  // namespace charcell
