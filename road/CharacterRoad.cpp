#include "road/CharacterRoad.h"

#include "pictures/OpenPicture.h"

namespace charcell {
namespace {

// Everything after the picture is opened, whichever way it came.
CharacterRecord MeasureOpened(Workspace& ws, const std::string& path, std::span<const PictureStep> steps) {
  CharacterRecord record;
  record.path = path;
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

}  // namespace

CharacterRecord MeasureCharacter(Workspace& ws, const std::string& path, std::span<const PictureStep> steps) {
  OpenPictureFile(ws, path);
  return MeasureOpened(ws, path, steps);
}

CharacterRecord MeasureCharacter(Workspace& ws, const Bitmap& picture, const std::string& path,
                                 std::span<const PictureStep> steps) {
  OpenPicture(ws, picture);
  return MeasureOpened(ws, path, steps);
}

}  // namespace charcell
