#include "pictures/PictureCommands.h"
#include "pictures/ViewPicture.h"
#include "platform/JpegCodec.h"
#include "platform/PictureFile.h"
#include "workspace/ColourPlanes.h"

#include <functional>
#include <optional>
#include <string>

namespace charcell {
namespace {

constexpr int kAllPicturesEntry = 1;
constexpr int kJpegEntry = 2;

// What the views are given, if anything, and whether that is also the picture
// whose pixels go on (so that the file is not decoded twice).
struct ViewsReading {
  std::optional<Bitmap> shown;
  bool isThePicture = false;
};

ViewsReading ReadForEntry(const std::string& path, int entry) {
  if (entry == kAllPicturesEntry) {
    const PictureKind kind = PictureKindOf(path);
    return {LoadPicture(path, kind), kind == PictureKind::Bitmap || kind == PictureKind::Jpeg};
  }
  if (entry == kJpegEntry) return {DecodeJpeg(ReadFileBytes(path)), true};
  return {};  // the other entries leave the views alone
}

// Each step may fail and end the command; whatever the earlier steps changed
// stays changed, so the order of the assignments below is part of the behaviour.
void OpenFile(Workspace& ws, const std::string& path,
              const std::function<ViewsReading(const std::string&)>& readForViews) {
  ws.OpenDialogFileName = path;
  ws.Image1.AutoSize = true;
  FitViewToPicture(ws.Image1);

  const ViewsReading read = readForViews(path);
  if (read.shown) {
    SetViewPicture(ws.Image1, *read.shown);
    SetViewPicture(ws.Image2, *read.shown);
  }
  ws.Image2.Stretch = true;

  // Anything else must be a bitmap file, whatever its name says.
  const Bitmap picture = read.isThePicture ? *read.shown : LoadPicture(path, PictureKind::Bitmap);

  ws.Form.Caption = path;
  CopyPictureToColourPlanes(picture, ws.BluePlane, ws.GreenPlane, ws.RedPlane);
  ws.ProcessedFlag = 0;
  SetViewPicture(ws.Image2, picture);
}

}  // namespace

void OpenPicture(Workspace& ws, Ui& ui) {
  const std::optional<FileChoice> choice = ui.ExecuteOpenDialog();
  if (!choice) return;
  OpenFile(ws, choice->path,
           [entry = choice->entry](const std::string& path) { return ReadForEntry(path, entry); });
}

void OpenAnyPicture(Workspace& ws, const std::string& path) {
  OpenFile(ws, path, [](const std::string& file) {
    if (HasPictureKind(file)) return ReadForEntry(file, kAllPicturesEntry);
    return ViewsReading{LoadPictureOfAnyFormat(file), true};
  });
}

}  // namespace charcell
