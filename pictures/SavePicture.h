#pragma once

#include "workspace/Workspace.h"

#include <string>

namespace charcell {

enum class SavedKind { Bitmap, Jpeg };

// Writes the result picture (the second view's) to the path as a BMP or a
// JPEG file, whole or not at all; "Cannot create file %s" on failure. With no
// picture in the second view there is nothing to write: MissingPicture is
// thrown and no file is touched.
void SaveResultPicture(const Workspace& ws, const std::string& path, SavedKind kind);

}  // namespace charcell
