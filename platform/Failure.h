#pragma once

#include <stdexcept>
#include <string>

namespace charcell {

// What went wrong, for a front end that answers each kind its own way (Python
// raises FileNotFoundError or ValueError, the command line exits 2 for a
// usage error). The message alone is for people.
enum class FailureKind {
  Other,
  CannotRead,   // the system would not open or read a file or folder
  NotAPicture,  // no reader takes the content
  Refused,      // a reader took the file and found it broken or beyond its limits
  WriteFailed,  // a file or folder could not be written
  Usage,        // a road, an option or an argument that cannot be run as written
};

// A failure that ends the running command; its message is what the user sees
// in the error box (UTF-8). The path is there exactly when the message names
// the file, and the system's error number where the system refused, so that
// no caller has to search the message for either.
class Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message, FailureKind kind = FailureKind::Other, std::string path = {},
                   int systemError = 0)
      : std::runtime_error(message), kind_(kind), path_(std::move(path)), systemError_(systemError) {}

  FailureKind Kind() const noexcept { return kind_; }
  const std::string& Path() const noexcept { return path_; }
  int SystemError() const noexcept { return systemError_; }  // errno, or 0

 private:
  FailureKind kind_;
  std::string path_;
  int systemError_;
};

// Words that cannot be run as written; the command line prints the usage and
// exits with status 2, Python raises ValueError.
class UsageError : public Failure {
 public:
  explicit UsageError(const std::string& message) : Failure(message, FailureKind::Usage) {}
};

// The system's reason for an error number, as the C library words it in no
// locale: a message must read the same in every process, and a program that
// starts Qt's application object runs in the user's locale from then on.
std::string SystemErrorText(int systemError);

// "Cannot open file %s" and its siblings, with the path as given and the
// system's reason after a colon.
Failure CannotOpenFile(const std::string& path, int systemError);
Failure CannotCreateFile(const std::string& path, int systemError);
Failure CannotCreateFolder(const std::string& path, int systemError);
Failure CannotReadFolder(const std::string& path, int systemError);

// The platform's "Bitmap image is not valid." followed by what is wrong with the
// file in brackets, so that the first sentence stays the one users know.
Failure BitmapNotValid(const std::string& reason);

// The text of the error box: a full stop is added when the message ends in a
// character that sorts after the full stop (a letter, digit or Chinese
// character), but not after ".", "!", ")" or ",".
std::string ErrorBoxText(const std::string& message);

}  // namespace charcell
