#pragma once

#include "platform/Bitmap.h"
#include "workspace/Workspace.h"

namespace charcell {

// A view set to take the size of its picture does so at once, and again each
// time its picture changes; a view without a picture keeps its size.
inline void FitViewToPicture(ImageView& view) {
  if (!view.AutoSize || view.Picture.Empty()) return;
  view.Width = view.Picture.Width();
  view.Height = view.Picture.Height();
}

inline void SetViewPicture(ImageView& view, const Bitmap& picture) {
  view.Picture = picture;
  FitViewToPicture(view);
}

}  // namespace charcell
