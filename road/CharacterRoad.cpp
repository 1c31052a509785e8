#include "road/CharacterRoad.h"

#include "imaging/ImagingCommands.h"
#include "pictures/OpenPicture.h"

#include <memory>

namespace charcell {
namespace {

// The record of a road never depends on what an earlier road left behind.
void StartAfresh(Workspace& ws) {
  std::destroy_at(&ws);
  std::construct_at(&ws);
}

// Normalise, then binarise: the batch's usual road reads the opened picture
// only through the resampled cell, and after the binarisation only the cell
// of WorkPlane. It can skip copying the whole picture into the colour planes
// and whitening WorkPlane outside the cell, and needs no fresh workspace,
// since every step writes what the next one reads. The record stays the
// general road's, byte for byte.
bool ReadsOnlyTheCell(std::span<const PictureStep> steps) {
  return steps.size() == 2 && steps[0].command == PictureCommand::Normalise &&
         steps[1].command == PictureCommand::Binarise;
}

CharacterRecord MeasureOnTheCell(Workspace& ws, const std::string& path, const Bitmap& picture,
                                 std::optional<int> threshold) {
  CharacterRecord record;
  record.path = path;
  record.width = picture.Width();
  record.height = picture.Height();
  ws.Image1 = picture;
  ws.ProcessedFlag = 0;
  NormalisePicture(ws);
  record.threshold = threshold ? *threshold : ProposeOtsuThreshold(ws);
  BinariseCell(ws, *record.threshold);
  record.measurements = MeasureProjections(ws).measurements;
  record.chainCode = EncodeChainCode(ws);
  return record;
}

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
  if (ReadsOnlyTheCell(steps)) {
    const std::optional<Bitmap> picture = ReadPictureOnce(path);
    if (picture && !picture->Empty()) return MeasureOnTheCell(ws, path, *picture, steps[1].threshold);
  }
  StartAfresh(ws);
  OpenPictureFile(ws, path);
  return MeasureOpened(ws, path, steps);
}

CharacterRecord MeasureCharacter(Workspace& ws, const Bitmap& picture, const std::string& path,
                                 std::span<const PictureStep> steps) {
  if (ReadsOnlyTheCell(steps) && !picture.Empty()) return MeasureOnTheCell(ws, path, picture, steps[1].threshold);
  StartAfresh(ws);
  OpenPicture(ws, picture);
  return MeasureOpened(ws, path, steps);
}

}  // namespace charcell
