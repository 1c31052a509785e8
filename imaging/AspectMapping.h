#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace charcell {

// Aspect-ratio-adaptive normalisation: a character whose short side is
// r (0 to 1) of its long one keeps R = sqrt(sin(pi/2 r)) of the square on its
// short side, so a thin stroke stays thin and a square character fills it.
inline double AdaptiveAspect(double shortOverLong) {
  return std::sqrt(std::sin(std::numbers::pi / 2 * std::clamp(shortOverLong, 0.0, 1.0)));
}

// The sides (width, height) a box of the given sides takes in a span of
// `span` pixels: the long side spans it, the short one AdaptiveAspect of it
// but at least one pixel, so that a hair-thin stroke is still sampled.
struct MappedSides {
  double width;
  double height;
};
inline MappedSides MapAspect(double width, double height, double span) {
  const double least = std::min(1.0, span);
  if (width >= height) return {span, std::max(span * AdaptiveAspect(height / width), least)};
  return {std::max(span * AdaptiveAspect(width / height), least), span};
}

}  // namespace charcell
