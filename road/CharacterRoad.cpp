#include "road/CharacterRoad.h"

#include "features/GradientFeature.h"
#include "imaging/CellPictureBinarisation.h"
#include "imaging/ImagingCommands.h"
#include "imaging/Otsu.h"
#include "imaging/ResizeBilinear.h"
#include "pictures/OpenPicture.h"
#include "platform/BitmapFile.h"
#include "platform/FileBuffer.h"
#include "platform/GreyLevels.h"
#include "platform/PictureFile.h"

#include <memory>
#include <optional>
#include <variant>

namespace charcell {
namespace {

// The record of a road never depends on what an earlier road left behind;
// the tables kept to save work are no result, and stay.
void StartAfresh(Workspace& ws) {
  KeptTablesSlot kept = std::move(ws.ResizeTables);
  std::destroy_at(&ws);
  std::construct_at(&ws);
  ws.ResizeTables = std::move(kept);
}

// Normalise, then binarise: the batch's usual road reads the opened picture
// only through the resampled cell, and after the binarisation only the cell
// of WorkPlane. It resamples the picture as it was decoded, binarises the
// cell straight into WorkPlane, draws no views and needs no fresh workspace,
// since every step writes what the next one reads. The record, the counts,
// texts and lists and the cell of WorkPlane stay the general road's, byte for
// byte; both views show the normalised cell, and the colour planes are left
// as they were.
bool ReadsOnlyTheCell(std::span<const PictureStep> steps) {
  return steps.size() == 2 && steps[0].command == PictureCommand::Normalise &&
         steps[1].command == PictureCommand::Binarise;
}

// The cell resampled from the picture: a grey picture's levels are
// resampled once, not once for each of its three equal channels, and kept
// beside the cell they widen to, for Otsu and the binarisation to read.
struct NormalisedCell {
  Bitmap picture;
  std::optional<GreyLevels> levels;
};

NormalisedCell CellOf(Workspace& ws, const HeldPicture& picture) {
  if (const auto* grey = std::get_if<GreyLevels>(&picture)) {
    GreyLevels cell{CellWidth, CellHeight, {}};
    ResizeBilinear(*grey, cell, ResizeColumnTablesOf(ws));
    Bitmap wide = BitmapOfGreyLevels(cell);
    return {std::move(wide), std::move(cell)};
  }
  Bitmap cell(CellWidth, CellHeight);
  ResizeBilinear(std::get<Bitmap>(picture), cell, ResizeColumnTablesOf(ws));
  return {std::move(cell), std::nullopt};
}

bool IsEmpty(const HeldPicture& picture) {
  const PictureSize size = SizeOf(picture);
  return size.width <= 0 || size.height <= 0;
}

CharacterRecord MeasureOnTheCell(Workspace& ws, const std::string& path, PictureSize size, NormalisedCell cell,
                                 std::optional<int> threshold, FeatureTexts texts) {
  CharacterRecord record;
  record.path = path;
  record.width = size.width;
  record.height = size.height;
  if (cell.levels) {
    record.threshold = threshold ? *threshold : OtsuThreshold(*cell.levels);
    BinariseCellPicture(*cell.levels, *record.threshold, ws.WorkPlane);
  } else {
    record.threshold = threshold ? *threshold : OtsuThreshold(cell.picture);
    BinariseCellPicture(cell.picture, *record.threshold, ws.WorkPlane);
  }
  ws.Image1 = cell.picture;
  ws.Image2 = std::move(cell.picture);
  ws.Threshold = *record.threshold;
  ws.ProcessedFlag = 1;
  record.measurements = MeasureProjections(ws, ThirdView::Skip, texts).measurements;
  record.chainCode = EncodeChainCode(ws, ThirdView::Skip, texts);
  return record;
}

// Everything after the picture is opened, whichever way it came.
CharacterRecord MeasureOpened(Workspace& ws, const std::string& path, std::span<const PictureStep> steps,
                              FeatureTexts texts) {
  CharacterRecord record;
  record.path = path;
  record.width = ws.Image1.Width();
  record.height = ws.Image1.Height();
  for (const PictureStep& step : steps) {
    const StepReport report = RunPictureStep(ws, step);
    if (report.threshold) record.threshold = report.threshold;
  }
  record.measurements = MeasureProjections(ws, ThirdView::Draw, texts).measurements;
  record.chainCode = EncodeChainCode(ws, ThirdView::Draw, texts);
  return record;
}

// The square and its gradient feature, when asked, from the picture as it
// was opened.
CharacterRecord WithGradient(CharacterRecord record, const PixelRows& opened,
                             const std::optional<GradientRequest>& gradient) {
  if (!gradient) return record;
  record.square = NormalisedSquare(opened, gradient->normalisation, gradient->size);
  record.gradient.resize(kGradientLength);
  GradientFeature(record.square, record.gradient);
  return record;
}

PixelRows RowsOf(const HeldPicture& picture) {
  return std::visit([](const auto& held) { return PixelRowsOf(held); }, picture);
}

}  // namespace

CharacterRecord MeasureCharacter(Workspace& ws, const std::string& path, std::span<const PictureStep> steps,
                                 const std::optional<GradientRequest>& gradient, FeatureTexts texts,
                                 const FileContent& content) {
  if (ReadsOnlyTheCell(steps)) {
    // The cell's resampling reads only some rows of a tall picture; the
    // gradient's square reads them all.
    const RowsWanted rowsWanted = [](int height) { return ResizeSourceRows(height, CellHeight); };
    const FileContent read = content ? content : FileContent([&] { return ReadFileInto(path, ws.FileBytes); });
    if (HasPictureKind(path) && PictureKindOf(path) == PictureKind::Bitmap) {
      // A 24-bit bitmap file's rows are resampled where the file holds them.
      const std::string_view bytes = read();
      if (const std::optional<PixelRows> rows = StoredRowsOfBitmapFile(bytes)) {
        Bitmap cell(CellWidth, CellHeight);
        ResizeBilinear(*rows, cell, ResizeColumnTablesOf(ws));
        return WithGradient(
            MeasureOnTheCell(ws, path, {rows->width, rows->height}, {std::move(cell), std::nullopt}, steps[1].threshold,
                             texts),
            *rows,
            gradient);
      }
      const Bitmap picture = DecodeBitmapFile(bytes);
      return WithGradient(MeasureOnTheCell(ws, path, SizeOf(picture), CellOf(ws, picture), steps[1].threshold, texts),
                          PixelRowsOf(picture), gradient);
    }
    const std::optional<Bitmap> picture = ReadPictureOnce(path, read, gradient ? RowsWanted{} : rowsWanted);
    if (picture && !picture->Empty())
      return WithGradient(MeasureOnTheCell(ws, path, SizeOf(*picture), CellOf(ws, *picture), steps[1].threshold, texts),
                          PixelRowsOf(*picture), gradient);
  }
  StartAfresh(ws);
  OpenPictureFile(ws, path);
  const Bitmap opened = ws.Image1;
  return WithGradient(MeasureOpened(ws, path, steps, texts), PixelRowsOf(opened), gradient);
}

bool ReadsFileWhole(const std::string& path, std::span<const PictureStep> steps,
                    const std::optional<GradientRequest>& gradient) {
  if (!ReadsOnlyTheCell(steps) || !HasPictureKind(path)) return false;
  const PictureKind kind = PictureKindOf(path);
  return kind == PictureKind::Bitmap || (kind == PictureKind::Jpeg && !gradient);
}

CharacterRecord MeasureCharacter(Workspace& ws, const HeldPicture& picture, const std::string& path,
                                 std::span<const PictureStep> steps, const std::optional<GradientRequest>& gradient,
                                 FeatureTexts texts) {
  if (ReadsOnlyTheCell(steps) && !IsEmpty(picture))
    return WithGradient(MeasureOnTheCell(ws, path, SizeOf(picture), CellOf(ws, picture), steps[1].threshold, texts),
                        RowsOf(picture), gradient);
  StartAfresh(ws);
  OpenPicture(ws, BitmapOf(picture));
  return WithGradient(MeasureOpened(ws, path, steps, texts), RowsOf(picture), gradient);
}

}  // namespace charcell
