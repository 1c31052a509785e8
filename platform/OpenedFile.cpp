#include "platform/OpenedFile.h"

#include "platform/Failure.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace charcell {

struct stat StatusOfRegularFile(int fd, const std::string& name) {
  struct stat status {};
  const int error = ::fstat(fd, &status) != 0 ? errno : S_ISDIR(status.st_mode) ? EISDIR : 0;
  if (error != 0) throw CannotOpenFile(name, error);
  if (!S_ISREG(status.st_mode))
    throw Failure("Cannot open file " + name + ": not a regular file", FailureKind::CannotRead, name);
  return status;
}

OpenedFile::OpenedFile(const std::string& path, const std::string& name)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
  if (fd_ < 0) throw CannotOpenFile(name, errno);
  try {
    status_ = StatusOfRegularFile(fd_, name);
  } catch (...) {
    ::close(fd_);
    throw;
  }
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
