#include "platform/OpenedFile.h"

#include "platform/Failure.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace charcell {

OpenedFile::OpenedFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
  if (fd_ < 0) throw CannotOpenFile(path, errno);
  int error = ::fstat(fd_, &status_) != 0 ? errno : S_ISDIR(status_.st_mode) ? EISDIR : 0;
  if (error == 0 && S_ISREG(status_.st_mode)) return;
  ::close(fd_);
  if (error != 0) throw CannotOpenFile(path, error);
  throw Failure("Cannot open file " + path + ": not a regular file", FailureKind::CannotRead, path);
}

OpenedFile::~OpenedFile() {
  if (fd_ >= 0) ::close(fd_);
}

int OpenedFile::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

}  // namespace charcell
