#pragma once

#include "features/FeatureCommands.h"
#include "imaging/SquareNormalisation.h"
#include "platform/FileBuffer.h"
#include "platform/GreyLevels.h"
#include "road/PictureStep.h"
#include "workspace/Workspace.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace charcell {

// What the road of one character leaves to report.
struct CharacterRecord {
  std::string path;
  int width = 0;  // of the opened picture
  int height = 0;
  std::optional<int> threshold;  // of the last binarisation on the road, if any
  Measurements measurements;
  std::vector<std::int32_t> chainCode;
  // Beside the design's record, only when the road is asked for them
  // (GradientRequest); empty otherwise.
  FloatPlane square;            // the opened picture's ink, normalised
  std::vector<float> gradient;  // the square's gradient feature, kGradientLength values

  friend bool operator==(const CharacterRecord&, const CharacterRecord&) = default;
};

// What the road measures beside the design's record when asked: the opened
// picture (before any picture step) normalised as NormalisedSquare does, and
// the gradient feature of that square. Without it the road does no more than
// the design's.
struct GradientRequest {
  SquareNormalisation normalisation = SquareNormalisation::Moment;
  int size = kDefaultSquareSize;
  friend bool operator==(const GradientRequest&, const GradientRequest&) = default;
};

// The usual road of one character, from a fresh start: opens the picture
// file as the open dialog's "All" entry does, runs the picture steps in
// order, measures the projections and walks the chain code. Warnings are not
// reported (an opened picture never gives one); a failure is thrown with its
// message, leaving the workspace as far as the road got. The record never
// depends on what the workspace held before, so one workspace serves any
// number of pictures. Its result besides the record is what the feature
// files and the cell read: the counts, texts and lists and the cell of
// WorkPlane; what the road leaves in the views and elsewhere in the planes
// is not part of it. With FeatureTexts::Skip the texts and lists are left
// empty, for a caller that never writes them; the record is the same.
// Where the road reads the file whole (ReadsFileWhole) it takes its content
// from `content` when given, read earlier by a caller that reads many files
// at once, and otherwise reads it into the workspace's buffer.
CharacterRecord MeasureCharacter(Workspace& ws, const std::string& path, std::span<const PictureStep> steps,
                                 const std::optional<GradientRequest>& gradient = std::nullopt,
                                 FeatureTexts texts = FeatureTexts::Fill, const FileContent& content = {});

// Whether the road of the picture file at `path` reads the file's whole
// content, and reads nothing of it otherwise: on the batch's usual road
// (normalise, then binarise) a bitmap file, and a JPEG file unless the
// gradient is asked for. A file read otherwise is opened by its reader.
bool ReadsFileWhole(const std::string& path, std::span<const PictureStep> steps,
                    const std::optional<GradientRequest>& gradient);

// The same road for a picture already in memory, measured as the bitmap file
// holding its pixels would be (grey levels as the 24-bit picture they stand
// for); `path` is only reported.
CharacterRecord MeasureCharacter(Workspace& ws, const HeldPicture& picture, const std::string& path,
                                 std::span<const PictureStep> steps,
                                 const std::optional<GradientRequest>& gradient = std::nullopt,
                                 FeatureTexts texts = FeatureTexts::Fill);

}  // namespace charcell
