#include "platform/Failure.h"

#include <cstring>

namespace charcell {
namespace {

std::string WithReason(const std::string& text, int systemError) {
  return systemError ? text + ": " + SystemErrorText(systemError) : text;
}

}  // namespace

std::string SystemErrorText(int systemError) {
  const char* text = ::strerrordesc_np(systemError);
  return text ? text : "Unknown error " + std::to_string(systemError);
}

Failure CannotOpenFile(const std::string& path, int systemError) {
  return Failure(WithReason("Cannot open file " + path, systemError), FailureKind::CannotRead, path, systemError);
}

Failure CannotCreateFile(const std::string& path, int systemError) {
  return Failure(WithReason("Cannot create file " + path, systemError), FailureKind::WriteFailed, path,
                 systemError);
}

Failure CannotCreateFolder(const std::string& path, int systemError) {
  return Failure(WithReason("Cannot create folder " + path, systemError), FailureKind::WriteFailed, path,
                 systemError);
}

Failure CannotReadFolder(const std::string& path, int systemError) {
  return Failure(WithReason("Cannot read folder " + path, systemError), FailureKind::CannotRead, path,
                 systemError);
}

Failure BitmapNotValid(const std::string& reason) {
  return Failure("Bitmap image is not valid. (" + reason + ")", FailureKind::Refused);
}

std::string ErrorBoxText(const std::string& message) {
  if (message.empty()) return message;
  // Bytes of a multi-byte UTF-8 character are all above 0x7F, so comparing the
  // last byte orders a Chinese character after the full stop as well.
  const auto last = static_cast<unsigned char>(message.back());
  return last > '.' ? message + "." : message;
}

}  // namespace charcell
