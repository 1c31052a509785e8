#pragma once

#include "platform/Ui.h"
#include "workspace/Workspace.h"

namespace charcell {

// "開圖": the open dialog, then both views, the colour planes, the flag and the caption.
void OpenPicture(Workspace& ws, Ui& ui);
// "存圖" > "Image1": the second view's picture in its own kind (entry 1) or as
// JPEG (entry 2); the caption becomes the open dialog's file name.
void SaveImage1Item(Workspace& ws, Ui& ui);
// "存圖" > "Image2": the second view's picture in its own kind, whatever the entry.
void SaveImage2Item(Workspace& ws, Ui& ui);

// Opens a picture file for the batch, without a dialog: the window's own
// kinds exactly as "開圖" with entry 1 does, and any other kind Qt's image
// readers decode (PNG, GIF, TIFF, WebP, ...) as if it were a bitmap file.
void OpenAnyPicture(Workspace& ws, const std::string& path);

}  // namespace charcell
