#include "road/PictureStep.h"

#include "imaging/ImagingCommands.h"
#include "platform/Failure.h"

namespace charcell {
namespace {

StepReport Checked(PictureCheck check) { return {check == PictureCheck::Missing, {}, {}}; }

StepReport Binarise(Workspace& ws, std::optional<int> threshold) {
  if (!threshold) {
    if (ws.Image2.Empty()) throw Failure("threshold otsu needs a picture in the second view");
    threshold = ProposeOtsuThreshold(ws);
  }
  StepReport report = Checked(BinarisePicture(ws, *threshold).check);
  report.threshold = threshold;
  return report;
}

StepReport Normalise(Workspace& ws) {
  try {
    return {false, NormalisePicture(ws), {}};
  } catch (const MissingPicture&) {
    return {true, {}, {}};
  }
}

}  // namespace

StepReport RunPictureStep(Workspace& ws, const PictureStep& step) {
  switch (step.command) {
    case PictureCommand::Normalise: return Normalise(ws);
    case PictureCommand::Binarise: return Binarise(ws, step.threshold);
    case PictureCommand::GreyLevel: return Checked(MakeGreyLevelPicture(ws));
    case PictureCommand::Negative: return Checked(InvertPicture(ws));
    case PictureCommand::Contour: return Checked(ExtractContour(ws));
    case PictureCommand::HighPass: return Checked(ApplyHighPass(ws));
    case PictureCommand::Thin: return Checked(ThinPicture(ws));
  }
  return {};
}

}  // namespace charcell
