#pragma once

#include "platform/Bitmap.h"
#include "workspace/Workspace.h"

namespace charcell {

// The cell of WorkPlane as a binarisation at the threshold fills it from
// colour planes that hold this picture of the cell's size (as a normalisation
// leaves them), taken straight from the picture's pixels; nothing else of the
// workspace is read or written.
void BinariseCellPicture(const Bitmap& cell, int threshold, Plane& work);

}  // namespace charcell
