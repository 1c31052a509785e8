#include "imaging/Normalisation.h"

#include "imaging/ImagingCommands.h"
#include "imaging/PerformanceCounter.h"
#include "imaging/ResizeBilinear.h"
#include "workspace/ColourPlanes.h"

#include <cstdio>

namespace charcell {

std::string NormalisationCaption(double elapsedMs) {
  char number[32];
  std::snprintf(number, sizeof number, "%.15g", elapsedMs);
  return std::string("Form1 -- 執行時間 = ") + number + " ms.";
}

void NormalisePicture(Workspace& ws, Ui& ui) {
  // An empty source has no scale to resample by.
  if (ws.Image1.Picture.Empty()) {
    ui.ShowMessage(kMissingPictureWarning);
    return;
  }
  TPerformanceCounter counter;
  Bitmap destination(CellWidth, CellHeight);
  ws.Image1.Width = destination.Width();
  ws.Image1.Height = destination.Height();
  counter.Start();
  ResizeBilinear(ws.Image1.Picture, destination);
  counter.Stop();
  ws.Image1.Picture = destination;
  ws.Form.Caption = NormalisationCaption(counter.ElapsedMs);

  CopyPictureToColourPlanes(ws.Image1.Picture, ws.BluePlane, ws.GreenPlane, ws.RedPlane);
  ws.Image2.Picture = ws.Image1.Picture;
}

}  // namespace charcell
