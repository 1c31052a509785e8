#pragma once

#include "imaging/VectorLanes.h"
#include "platform/Bitmap.h"
#include "platform/GreyLevels.h"
#include "workspace/Workspace.h"

namespace charcell {

// The cell of WorkPlane as a binarisation at the threshold fills it from
// colour planes that hold this picture of the cell's size (as a normalisation
// leaves them), taken straight from the picture's pixels; nothing else of the
// workspace is read or written. A picture of another size is refused with
// std::invalid_argument. Both ways of `lanes` give the same values.
void BinariseCellPicture(const Bitmap& cell, int threshold, Plane& work,
                         VectorLanes lanes = VectorLanes::WhereAvailable);
// The same for the cell's picture these levels widen to (each level its
// pixel's three bytes), from the levels themselves.
void BinariseCellPicture(const GreyLevels& cell, int threshold, Plane& work);

}  // namespace charcell
