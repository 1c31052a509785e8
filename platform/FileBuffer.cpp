#include "platform/FileBuffer.h"

#include "platform/Failure.h"
#include "platform/OpenedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace charcell {
namespace {

// More than any picture within the pixel limit needs; a larger file is not
// read into memory at all.
constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;

Failure TooLargeFile(const std::string& path) {
  return Failure("The file " + path + " is too large to be opened as a picture.", FailureKind::Refused, path);
}

// Room for a character-sized picture file and then some; a buffer that grew
// beyond kKeptBytes for a large file is given back before the next one.
constexpr std::size_t kFirstBytes = std::size_t{256} << 10;
constexpr std::size_t kKeptBytes = std::size_t{16} << 20;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { ::close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

void FileBuffer::Reserve(std::size_t bytes, std::size_t keep) {
  if (bytes <= capacity_) return;
  // Not value-initialised: the bytes are read into before they are looked at.
  std::unique_ptr<char[]> grown(new char[bytes]);
  if (keep > 0) std::memcpy(grown.get(), data_.get(), keep);
  data_ = std::move(grown);
  capacity_ = bytes;
}

void FileBuffer::Shrink() {
  if (capacity_ <= kKeptBytes) return;
  data_.reset();
  capacity_ = 0;
}

void FileBuffer::MakeRoomForAFile() {
  Shrink();
  Reserve(kFirstBytes, 0);
}

std::string_view ReadFileInto(const std::string& path, FileBuffer& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw CannotOpenFile(path, errno);
  const Descriptor file(fd);
  buffer.MakeRoomForAFile();
  bool regular = false;  // known to be a regular file within the limit
  const auto requireRegular = [&] {
    if (regular) return;
    const struct stat status = StatusOfRegularFile(fd, path);
    if (static_cast<std::uint64_t>(status.st_size) > kMaxFileBytes) throw TooLargeFile(path);
    regular = true;
  };
  std::size_t size = 0;
  for (;;) {
    // pread rather than read: a pipe or a terminal, which no regular file
    // is, refuses it (ESPIPE) instead of giving what is there so far.
    const ssize_t got = ::pread(fd, buffer.Data() + size, buffer.Capacity() - size, static_cast<off_t>(size));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int error = errno;
      requireRegular();  // a folder, a pipe: refused as opening refuses them
      throw CannotOpenFile(path, error);
    }
    if (got == 0) {
      if (size == 0) requireRegular();  // an empty file, or a device that gives nothing
      break;
    }
    size += static_cast<std::size_t>(got);
    // A regular file that gives less than was asked has given its end.
    if (size < buffer.Capacity()) break;
    requireRegular();
    if (size > kMaxFileBytes) throw TooLargeFile(path);
    buffer.Reserve(std::min(2 * buffer.Capacity(), kMaxFileBytes + 1), size);
  }
  return {buffer.Data(), size};
}

}  // namespace charcell
