#pragma once

#include "platform/Ui.h"
#include "workspace/Workspace.h"

namespace charcell {

// The check of the seven picture commands: when the first view holds no
// picture, the user is warned and the command goes on all the same.
inline void WarnIfNoPicture(const Workspace& ws, Ui& ui) {
  if (ws.Image1.Picture.Empty()) ui.ShowMessage(kMissingPictureWarning);
}

}  // namespace charcell
