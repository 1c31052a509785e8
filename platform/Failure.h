#pragma once

#include <stdexcept>
#include <string>

namespace charcell {

// A failure that ends the running command; its message is what the user sees
// in the error box (UTF-8).
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message) : std::runtime_error(message) {}
};

// "Cannot open file %s" and its siblings, with the path as given.
Failure CannotOpenFile(const std::string& path);
Failure CannotCreateFile(const std::string& path);

// The platform's "Bitmap image is not valid." followed by what is wrong with the
// file in brackets, so that the first sentence stays the one users know.
Failure BitmapNotValid(const std::string& reason);

// The text of the error box: a full stop is added when the message ends in a
// character that sorts after the full stop (a letter, digit or Chinese
// character), but not after ".", "!", ")" or ",".
std::string ErrorBoxText(const std::string& message);

}  // namespace charcell
