#include "imaging/Normalisation.h"

#include "imaging/ImagingCommands.h"
#include "imaging/PerformanceCounter.h"
#include "imaging/ResizeBilinear.h"
#include "workspace/ColourPlanes.h"

#include <cstdio>

namespace charcell {

std::string NormalisationTimeText(double elapsedMs) {
  char number[32];
  std::snprintf(number, sizeof number, "%.15g", elapsedMs);
  return std::string("Form1 -- 執行時間 = ") + number + " ms.";
}

double NormalisePicture(Workspace& ws) {
  // An empty source has no scale to resample by.
  if (ws.Image1.Empty()) throw MissingPicture();
  TPerformanceCounter counter;
  Bitmap destination(CellWidth, CellHeight);
  counter.Start();
  ResizeBilinear(ws.Image1, destination, ResizeColumnTablesOf(ws));
  counter.Stop();
  ws.Image1 = destination;

  CopyPictureToColourPlanes(ws.Image1, ws.BluePlane, ws.GreenPlane, ws.RedPlane);
  ws.Image2 = ws.Image1;
  return counter.ElapsedMs;
}

}  // namespace charcell
