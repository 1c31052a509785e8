#pragma once

#include "platform/Bitmap.h"
#include "workspace/Workspace.h"

namespace charcell {

// Copies byte 0, 1 and 2 of every pixel into the blue, green and red planes at
// [row][column]. Only the part of the picture that fits in a plane (rows and
// columns 0 to PlaneSize - 1) is copied; every other cell keeps its value.
void CopyPictureToColourPlanes(const Bitmap& picture, Plane& blue, Plane& green, Plane& red);

}  // namespace charcell
