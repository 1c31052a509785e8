#include "platform/OpenedFile.h"

#include "platform/Failure.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace charcell {

OpenedFile::OpenedFile(const std::string& path, const std::string& name)
    : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {
  if (fd_ < 0) throw CannotOpenFile(name, errno);
  int error = ::fstat(fd_, &status_) != 0 ? errno : S_ISDIR(status_.st_mode) ? EISDIR : 0;
  if (error == 0 && S_ISREG(status_.st_mode)) return;
  ::close(fd_);
  if (error != 0) throw CannotOpenFile(name, error);
  throw Failure("Cannot open file " + name + ": not a regular file", FailureKind::CannotRead, name);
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
