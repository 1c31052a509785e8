// A build without liburing: the system is never asked for a ring, and every
// file is read alone.
#include "platform/FileRing.h"

#include <cerrno>

namespace charcell {

struct FileRing::Ring {};

std::unique_ptr<FileRing> FileRing::Create(std::size_t, int& error) {
  error = ENOSYS;
  return nullptr;
}

FileRing::~FileRing() = default;

bool FileRing::Read(std::span<RingRead>) { return false; }

}  // namespace charcell
