#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace charcell {

// A picture the window could not open, with the file it came from: the
// decoders' messages say what is wrong but not where, and a user who opened
// it from the recent pictures or by a drop may not know which file it was.
class PictureNotOpened : public std::runtime_error {
 public:
  PictureNotOpened(const std::string& message, std::string picturePath)
      : std::runtime_error(message), path(std::move(picturePath)) {}
  std::string path;
};

}  // namespace charcell
