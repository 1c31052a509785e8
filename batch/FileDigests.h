#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace charcell {

// The files met so far, each as a 64-bit digest of what the system says it
// is (device and inode), so that a million of them take 16 MB and two names
// of one file (a link, a path through a link, "a/../a") are one. Two files
// share a digest with a chance of about one in 10^13 at a million files.
class FileDigests {
 public:
  // Adds the file; false when it was there already.
  bool Insert(dev_t device, ino_t inode);
  bool Contains(dev_t device, ino_t inode) const;
  bool Empty() const { return count_ == 0; }

 private:
  static std::uint64_t Digest(dev_t device, ino_t inode);
  std::size_t Slot(std::uint64_t digest) const;
  void Grow();

  std::vector<std::uint64_t> slots_;  // 0 for an empty slot; open addressing
  std::size_t count_ = 0;
};

}  // namespace charcell
