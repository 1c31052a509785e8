#pragma once

#include "batch/BatchInputs.h"
#include "batch/BatchRecord.h"
#include "road/PictureStep.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace charcell {

// How a batch measures, whichever front end asked.
struct BatchSettings {
  std::vector<PictureStep> road;
  unsigned jobs = 0;          // workers; 0 for one a core
  std::string featureFolder;  // each picture's feature files below it; empty for none
  bool charts = false;        // with the feature files, X.bmp and Y.bmp
  // Continue a stopped run: what a killed write left beside the feature files
  // is removed, and with passOverSaved a picture whose feature files are all
  // there is passed over (when no records tell which pictures were done).
  bool resume = false;
  bool passOverSaved = false;
  // Beside the design's record, the normalised square and its gradient
  // feature (the record's `gradient`); none unless asked.
  std::optional<GradientRequest> gradient;
};

// What the batch gives for one picture, in input order.
struct BatchOutcome {
  BatchRecord record;         // its error set when it failed
  bool fromFile = true;       // false for a picture the front end held (a container's sample is of its file)
  bool repeat = false;        // the file came earlier: no record of its own
  bool alreadySaved = false;  // resumed, and its feature files were all there: no record
};

// The record of one picture on the road, measured on `ws` as a worker does;
// a failure is the record's error. A file the road reads whole is taken
// from `content` when given (see MeasureCharacter).
BatchRecord MeasureInput(const InputPicture& input, std::span<const PictureStep> road, Workspace& ws,
                         const std::optional<GradientRequest>& gradient = std::nullopt,
                         FeatureTexts texts = FeatureTexts::Fill, const FileContent& content = {});

// Makes the settings' feature folder, when there is one, before the inputs
// are searched, so that the search can tell it apart (BatchInputs' `skip`)
// and never measures what an earlier run wrote there. Throws Failure.
std::optional<std::filesystem::path> MakeFeatureFolder(const BatchSettings& settings);

// Measures every picture the inputs give on the settings' workers, each with
// a workspace of its own, writes its feature files when asked, and hands each
// outcome to `take` on the calling thread, in input order. At most a few
// pictures a worker are between the two at a time, so memory stays flat
// however many go through. Without feature files each worker takes a window
// of pictures at a time rather than one, and hands their outcomes back
// together; `take` still sees them one by one. The small picture files of a
// window that the road reads whole are read several with one request where
// the system allows it (FileBatchReader), with the bytes and failures of
// reading each alone. What `take` throws stops the workers and comes out.
void MeasureBatch(BatchInputs& inputs, const BatchSettings& settings,
                  const std::function<void(BatchOutcome&)>& take);

}  // namespace charcell
