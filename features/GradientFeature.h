#pragma once

#include "workspace/FloatPlane.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace charcell {

// The eight-direction gradient feature of a normalised plane of ink.
//
// Sobel gradients (the plane taken as 0 outside) point from paper into ink.
// Each gradient splits by the parallelogram rule onto the two neighbouring
// directions of the chain code's numbering (0 up, 1 up-right, 2 right, ...,
// 7 up-left, clockwise, as ChainCodeWalk steps): the direction is the
// gradient's, not the stroke's, so a horizontal bar's edges give 0 (its lower
// edge) and 4 (its upper edge). Each direction's plane is then sampled on an
// 8 x 8 grid by a Gaussian: sample points at the centres of equal intervals
// t = width / 8 across and height / 8 down, deviation sqrt(2) t / pi along
// each axis, the weights exp(-d^2 / 2 sigma^2) / (sqrt(2 pi) sigma) of the
// distance d from a pixel's centre, 0 beyond 3 sigma. Last, y = sqrt(x).
//
// The values come direction by direction, within one row by row of the grid,
// within one column by column: grad_d{d}_r{r}_c{c} is at 64 d + 8 r + c.
inline constexpr std::size_t kGradientDirections = 8;
inline constexpr std::size_t kGradientGrid = 8;
inline constexpr std::size_t kGradientLength = kGradientDirections * kGradientGrid * kGradientGrid;

// Their names, in that order.
std::vector<std::string> GradientFeatureNames();

// The feature of the plane into `values` (kGradientLength of them); an empty
// plane gives zeros.
void GradientFeature(const FloatPlane& plane, std::span<float> values);

}  // namespace charcell
