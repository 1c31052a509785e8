#include "road/CharacterRoad.h"

#include "pictures/OpenPicture.h"

namespace charcell {

CharacterRecord MeasureCharacter(Workspace& ws, const std::string& path, std::span<const PictureStep> steps) {
  CharacterRecord record;
  record.path = path;
  OpenPictureFile(ws, path);
  record.width = ws.Image1.Width();
  record.height = ws.Image1.Height();
  for (const PictureStep& step : steps) {
    const StepReport report = RunPictureStep(ws, step);
    if (report.threshold) record.threshold = report.threshold;
  }
  record.measurements = MeasureProjections(ws).measurements;
  record.chainCode = EncodeChainCode(ws);
  return record;
}

}  // namespace charcell
