#include "batch/containers/ByteStream.h"

#include "platform/Failure.h"
#include "platform/OpenedFile.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace charcell {
namespace {

// Large enough that a read costs one call for many samples, small enough to
// be nothing beside a sample's picture.
constexpr std::size_t kBufferBytes = std::size_t{1} << 16;

bool EndsWithGz(const std::string& path) {
  return path.size() > 3 && path.compare(path.size() - 3, 3, ".gz") == 0;
}

class FileStream final : public ByteStream {
 public:
  FileStream(const std::string& path, const std::string& name) : name_(name), buffer_(kBufferBytes) {
    fd_ = OpenedFile(path, name).Release();
  }
  ~FileStream() override { ::close(fd_); }
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  std::size_t Read(std::span<std::uint8_t> into) override {
    std::size_t done = 0;
    while (done < into.size()) {
      if (start_ == end_ && !Refill()) break;
      const std::size_t n = std::min(into.size() - done, end_ - start_);
      std::memcpy(into.data() + done, buffer_.data() + start_, n);
      start_ += n;
      done += n;
    }
    return done;
  }

  std::uint64_t Skip(std::uint64_t count) override {
    const std::uint64_t buffered = std::min<std::uint64_t>(count, end_ - start_);
    start_ += static_cast<std::size_t>(buffered);
    count -= buffered;
    if (count == 0) return buffered;
    // Past the buffer the file is not read at all, only its end looked up.
    const off_t here = ::lseek(fd_, 0, SEEK_CUR);
    struct stat status {};
    if (here < 0 || ::fstat(fd_, &status) != 0) throw ReadError(errno);
    const std::uint64_t left = status.st_size > here ? static_cast<std::uint64_t>(status.st_size - here) : 0;
    const std::uint64_t skipped = std::min(count, left);
    if (::lseek(fd_, static_cast<off_t>(skipped), SEEK_CUR) < 0) throw ReadError(errno);
    fileAt_ += skipped;
    return buffered + skipped;
  }

  std::uint64_t Position() const override { return fileAt_ - (end_ - start_); }

  void Seek(std::uint64_t offset) override {
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) throw ReadError(errno);
    fileAt_ = offset;
    start_ = end_ = 0;
  }

  std::optional<std::uint64_t> Length() const override {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) throw ReadError(errno);
    return static_cast<std::uint64_t>(status.st_size);
  }

 private:
  bool Refill() {
    for (;;) {
      const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw ReadError(errno);
      fileAt_ += static_cast<std::uint64_t>(got);
      start_ = 0;
      end_ = static_cast<std::size_t>(got);
      return got > 0;
    }
  }
  Failure ReadError(int error) const { return Failure("Cannot read file " + name_ + ": " + SystemErrorText(error)); }

  std::string name_;
  int fd_ = -1;
  std::vector<std::uint8_t> buffer_;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  std::uint64_t fileAt_ = 0;  // where the descriptor stands: the buffer's end
};

class GzipStream final : public ByteStream {
 public:
  GzipStream(const std::string& path, const std::string& name) : name_(name) {
    // Opened as a plain file first, so that a folder or a missing file fails
    // as any other input does.
    OpenedFile opened(path, name);
    if (!(file_ = ::gzdopen(opened.Descriptor(), "rb"))) throw CannotOpenFile(name, errno);
    // zlib names a file opened so "<fd:N>" in its messages, N whatever
    // descriptor this process gave it.
    zlibName_ = "<fd:" + std::to_string(opened.Descriptor()) + ">: ";
    opened.Release();  // the compressed stream closes it
    ::gzbuffer(file_, kBufferBytes);
  }
  ~GzipStream() override { ::gzclose(file_); }
  GzipStream(const GzipStream&) = delete;
  GzipStream& operator=(const GzipStream&) = delete;

  std::size_t Read(std::span<std::uint8_t> into) override {
    std::size_t done = 0;
    while (done < into.size()) {
      const unsigned ask = static_cast<unsigned>(std::min<std::size_t>(into.size() - done, 1u << 30));
      const int got = ::gzread(file_, into.data() + done, ask);
      if (got < 0) Fail();
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  std::uint64_t Position() const override { return static_cast<std::uint64_t>(::gztell(file_)); }

  void Seek(std::uint64_t offset) override {
    if (::gzseek(file_, static_cast<z_off_t>(offset), SEEK_SET) < 0) Fail();
  }

 private:
  [[noreturn]] void Fail() const {
    const int error = errno;
    int code = Z_OK;
    std::string_view message = ::gzerror(file_, &code);
    if (message.starts_with(zlibName_)) message.remove_prefix(zlibName_.size());
    throw Failure("Cannot read the compressed file " + name_ + ": " +
                  (code == Z_ERRNO ? SystemErrorText(error) : std::string(message)));
  }

  std::string name_;
  std::string zlibName_;  // what zlib's messages begin with
  gzFile file_ = nullptr;
};

class BytesInMemory final : public ByteStream {
 public:
  explicit BytesInMemory(std::string bytes) : bytes_(std::move(bytes)) {}

  std::size_t Read(std::span<std::uint8_t> into) override {
    const std::size_t n = std::min(into.size(), bytes_.size() - at_);
    std::memcpy(into.data(), bytes_.data() + at_, n);
    at_ += n;
    return n;
  }

  std::uint64_t Skip(std::uint64_t count) override {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, bytes_.size() - at_));
    at_ += n;
    return n;
  }

  std::uint64_t Position() const override { return at_; }
  void Seek(std::uint64_t offset) override { at_ = static_cast<std::size_t>(std::min<std::uint64_t>(offset, bytes_.size())); }
  std::optional<std::uint64_t> Length() const override { return bytes_.size(); }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::uint64_t ByteStream::Skip(std::uint64_t count) {
  std::array<std::uint8_t, 4096> scratch;
  std::uint64_t skipped = 0;
  while (skipped < count) {
    const std::size_t ask = static_cast<std::size_t>(std::min<std::uint64_t>(count - skipped, scratch.size()));
    const std::size_t got = Read(std::span(scratch.data(), ask));
    skipped += got;
    if (got < ask) break;
  }
  return skipped;
}

std::unique_ptr<ByteStream> OpenFileStream(const std::string& path, const std::string& name) {
  if (EndsWithGz(path)) return std::make_unique<GzipStream>(path, name);
  return std::make_unique<FileStream>(path, name);
}

std::unique_ptr<ByteStream> MemoryStream(std::string bytes) {
  return std::make_unique<BytesInMemory>(std::move(bytes));
}

}  // namespace charcell
