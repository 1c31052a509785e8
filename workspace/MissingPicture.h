#pragma once

#include "workspace/Workspace.h"

#include <stdexcept>

namespace charcell {

// The warning the user is given when a command finds no picture to work on.
inline constexpr const char* kMissingPictureWarning = "忘記放圖囉!!";

// Seven picture commands test the first view before they begin and go on
// without a picture all the same, on whatever the workspace holds; their
// result says whether the user is to be warned. Each front end warns in its
// own way (a message box, a line on the error stream).
enum class PictureCheck { Present, Missing };

inline PictureCheck CheckFirstView(const Workspace& ws) {
  return ws.Image1.Empty() ? PictureCheck::Missing : PictureCheck::Present;
}

// Thrown by a command that cannot begin without a picture; it has changed
// nothing. Front ends give the warning, not an error.
class MissingPicture : public std::runtime_error {
 public:
  MissingPicture() : std::runtime_error(kMissingPictureWarning) {}
};

}  // namespace charcell
