#include "platform/FileWriter.h"

#include "platform/Failure.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace charcell {
namespace {

constexpr std::string_view kTemporaryMark = ".part-";

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Creates a new temporary file beside the target. The name carries the process
// and thread so that batch workers never meet; O_EXCL steps over leftovers.
int CreateTemporary(const std::string& target, std::string& temp) {
  const std::string stem = target + std::string(kTemporaryMark) + std::to_string(::getpid()) + "-" +
                           std::to_string(static_cast<long>(::syscall(SYS_gettid))) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = stem + std::to_string(attempt);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  const std::string target = path.string();
  std::string temp;
  const int fd = target.empty() ? -1 : CreateTemporary(target, temp);
  if (fd < 0) throw CannotCreateFile(target, target.empty() ? ENOENT : errno);
  const bool written = WriteAll(fd, bytes);
  int error = written ? 0 : errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(temp.c_str());
    throw CannotCreateFile(target, error);
  }
}

void RemoveUnfinishedWrites(const std::filesystem::path& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->path().filename().string().find(kTemporaryMark) != std::string::npos)
      std::filesystem::remove(it->path(), error);
}

}  // namespace charcell
