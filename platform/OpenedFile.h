#pragma once

#include <sys/stat.h>

#include <string>

namespace charcell {

// A regular file opened for reading, closed at the end of its life. Opened
// without blocking, so that a named pipe given as the file cannot hold the
// program. A missing file, a folder or a file that is not a regular one
// fails with "Cannot open file %s" and the system's reason, the file named
// `name` (where it is read elsewhere than its name leads) or its path.
// The status of an open file that OpenedFile would keep open, and its
// failure for any other (the descriptor stays open).
struct stat StatusOfRegularFile(int fd, const std::string& name);

class OpenedFile {
 public:
  explicit OpenedFile(const std::string& path) : OpenedFile(path, path) {}
  OpenedFile(const std::string& path, const std::string& name);
  ~OpenedFile();
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  int Descriptor() const { return fd_; }
  // Gives the descriptor to another owner, which closes it.
  int Release();
  const struct stat& Status() const { return status_; }

 private:
  int fd_;
  struct stat status_ {};
};

}  // namespace charcell
