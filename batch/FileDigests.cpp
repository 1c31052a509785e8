#include "batch/FileDigests.h"

namespace charcell {

std::uint64_t FileDigests::Digest(dev_t device, ino_t inode) {
  // splitmix64 over both numbers, so that neighbouring inodes spread out.
  std::uint64_t x = static_cast<std::uint64_t>(inode) ^ (static_cast<std::uint64_t>(device) * 0x9E3779B97F4A7C15ull);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  return x == 0 ? 1 : x;
}

std::size_t FileDigests::Slot(std::uint64_t digest) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = digest & mask;
  while (slots_[slot] != 0 && slots_[slot] != digest) slot = (slot + 1) & mask;
  return slot;
}

void FileDigests::Grow() {
  std::vector<std::uint64_t> old(slots_.empty() ? 1024 : 2 * slots_.size(), 0);
  old.swap(slots_);
  for (const std::uint64_t digest : old)
    if (digest != 0) slots_[Slot(digest)] = digest;
}

bool FileDigests::Insert(dev_t device, ino_t inode) {
  // At most four in five slots taken, so that a search ends soon.
  if (5 * (count_ + 1) > 4 * slots_.size()) Grow();
  const std::uint64_t digest = Digest(device, inode);
  const std::size_t slot = Slot(digest);
  if (slots_[slot] == digest) return false;
  slots_[slot] = digest;
  ++count_;
  return true;
}

bool FileDigests::Contains(dev_t device, ino_t inode) const {
  if (slots_.empty()) return false;
  const std::uint64_t digest = Digest(device, inode);
  return slots_[Slot(digest)] == digest;
}

}  // namespace charcell
