#include "pictures/PictureCommands.h"
#include "platform/PictureFile.h"

#include <optional>

namespace charcell {
namespace {

constexpr int kOwnKindEntry = 1;
constexpr int kJpegEntry = 2;

// With no picture in the second view there is nothing to write: the user is
// told instead of finding an empty or broken file.
bool WarnIfNothingToSave(const Workspace& ws, Ui& ui) {
  if (!ws.Image2.Picture.Empty()) return false;
  ui.ShowMessage(kMissingPictureWarning);
  return true;
}

}  // namespace

void SaveImage1Item(Workspace& ws, Ui& ui) {
  const std::optional<FileChoice> choice = ui.ExecuteSaveDialog();
  if (!choice) return;
  // The other entries write nothing, yet the caption below still changes.
  if (choice->entry == kOwnKindEntry || choice->entry == kJpegEntry) {
    if (!WarnIfNothingToSave(ws, ui)) {
      if (choice->entry == kOwnKindEntry) {
        SaveBitmapPicture(choice->path, ws.Image2.Picture);
      } else {
        SaveJpegPicture(choice->path, ws.Image2.Picture);
      }
    }
  }
  ws.Form.Caption = ws.OpenDialogFileName;
}

// The picture is written in its own kind (a bitmap) whatever the entry or the
// name's extension.
void SaveImage2Item(Workspace& ws, Ui& ui) {
  const std::optional<FileChoice> choice = ui.ExecuteSaveDialog();
  if (!choice || WarnIfNothingToSave(ws, ui)) return;
  SaveBitmapPicture(choice->path, ws.Image2.Picture);
}

}  // namespace charcell
