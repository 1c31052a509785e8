#pragma once

#include "workspace/MissingPicture.h"
#include "workspace/Workspace.h"

namespace charcell {

// "圖形標準化": resamples the first view's picture to the 46 x 90 cell, which
// replaces it, refills the cell of the colour planes and is shown in the
// second view. Returns the time the resampling took, in milliseconds. Throws
// MissingPicture, changing nothing, when the first view is empty.
double NormalisePicture(Workspace& ws);

// The threshold scroll bar (and Enter in its box): binarises the cell of the
// colour planes at the threshold into WorkPlane and onto a copy of the
// canvas (the first view's picture, or the second's once after a thinning),
// which the second view then shows.
struct Binarisation {
  PictureCheck check;
  int canvasWidth = 0;  // of the picture binarised
  int canvasHeight = 0;
};
Binarisation BinarisePicture(Workspace& ws, int threshold);

// "灰階化": the grey level of every pixel of the first view's picture.
PictureCheck MakeGreyLevelPicture(Workspace& ws);
// "反白": the negative of the colour planes, or of FilterPlane after a
// binarisation or a contour.
PictureCheck InvertPicture(Workspace& ws);
// "擷取輪廓" and "高通濾波": the 3 x 3 filters of WorkPlane.
PictureCheck ExtractContour(Workspace& ws);
PictureCheck ApplyHighPass(Workspace& ws);
// "細化法": thins the strokes of the second view's picture.
PictureCheck ThinPicture(Workspace& ws);

// "Otsu": the threshold the second view's picture proposes. Throws
// MissingPicture when the second view is empty.
int ProposeOtsuThreshold(const Workspace& ws);

}  // namespace charcell
