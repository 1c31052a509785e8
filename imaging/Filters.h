#pragma once

#include "workspace/Workspace.h"

namespace charcell {

// 3 x 3 convolutions over a whole plane. For every row and column from 1 to
// 319, out[i][j] gets the magnitude of the weighted sum of the nine cells of
// `in` around [i][j], capped at 255. Row 0 and column 0 of `out` are never
// written. A window in row 319 or column 319 reaches one cell past the plane;
// those missing neighbours count as 0. `out` and `in` must be different planes:
// the same plane for both is refused with std::invalid_argument.
//
//   LaplacianFilter    HighPassFilter
//     1  1  1           -1 -1 -1
//     1 -8  1           -1  9 -1
//     1  1  1           -1 -1 -1
void LaplacianFilter(Plane& out, const Plane& in);
void HighPassFilter(Plane& out, const Plane& in);

}  // namespace charcell
