#include "platform/Failure.h"

namespace charcell {

Failure CannotOpenFile(const std::string& path) { return Failure("Cannot open file " + path); }

Failure CannotCreateFile(const std::string& path) { return Failure("Cannot create file " + path); }

Failure BitmapNotValid(const std::string& reason) {
  return Failure("Bitmap image is not valid. (" + reason + ")");
}

std::string ErrorBoxText(const std::string& message) {
  if (message.empty()) return message;
  // Bytes of a multi-byte UTF-8 character are all above 0x7F, so comparing the
  // last byte orders a Chinese character after the full stop as well.
  const auto last = static_cast<unsigned char>(message.back());
  return last > '.' ? message + "." : message;
}

}  // namespace charcell
