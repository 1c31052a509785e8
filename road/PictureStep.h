#pragma once

#include "workspace/Workspace.h"

#include <optional>

namespace charcell {

// The picture commands that can stand between opening a picture and
// measuring it, as values.
enum class PictureCommand { Normalise, Binarise, GreyLevel, Negative, Contour, HighPass, Thin };

struct PictureStep {
  PictureCommand command;
  // Binarise only: the threshold 0 to 255, or none for the one Otsu proposes.
  std::optional<int> threshold;
};

// What a step leaves for its front end to tell, besides the workspace.
struct StepReport {
  bool pictureMissing = false;            // the missing-picture warning is due
  std::optional<double> normalisationMs;  // the time a normalisation took
  std::optional<int> threshold;           // the threshold a binarisation used
};

// Runs one picture command on the workspace. A normalisation without a
// picture changes nothing and reports the warning; a binarisation at Otsu's
// threshold without a picture in the second view fails.
StepReport RunPictureStep(Workspace& ws, const PictureStep& step);

}  // namespace charcell
