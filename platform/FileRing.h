#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

namespace charcell {

// One file for a FileRing to read whole: opened, read from its start into
// the `room` bytes at `data`, and closed.
struct RingRead {
  const char* path = nullptr;
  char* data = nullptr;
  std::size_t room = 0;
  // The bytes read, when the file is a regular one that gave more than none
  // and fewer than its room; none for anything else (it would not open, is
  // no regular file, is empty or as large as the room, the read failed), for
  // the caller to read as a single file.
  std::optional<std::size_t> size;
};

// An io_uring ring that reads many files with a few calls into the kernel,
// owned by one reader on one thread. Built on liburing (uring/FileRing.cpp);
// a build without it has no ring (FileRingWithoutUring.cpp).
class FileRing {
 public:
  // A ring for `files` files at a time; none when the system refuses it (a
  // kernel without io_uring or older than the ring's flags, a seccomp profile
  // or io_uring_disabled that forbids it, too little memory), with the
  // system's error number in `error`.
  static std::unique_ptr<FileRing> Create(std::size_t files, int& error);
  ~FileRing();
  FileRing(const FileRing&) = delete;
  FileRing& operator=(const FileRing&) = delete;

  // Reads the files, `files` of them at a time, setting each one's size; a
  // file on a filesystem whose reads the ring would hand to a kernel thread
  // (tmpfs, overlayfs, network ones) is read by one call between the ring's
  // open and close. False when the ring itself failed; the files not read
  // are left without a size, and the ring should not be used again.
  bool Read(std::span<RingRead> reads);

 private:
  struct Ring;
  FileRing(std::unique_ptr<Ring> ring, std::size_t files);
  bool ReadAtOnce(std::span<RingRead> reads);

  std::unique_ptr<Ring> ring_;
  std::size_t files_;
};

}  // namespace charcell
