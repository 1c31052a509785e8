#include "workspace/Workspace.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace charcell {
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

void* Workspace::operator new(std::size_t size) {
  const std::size_t rounded = (size + kLargePage - 1) / kLargePage * kLargePage;
  void* memory = nullptr;
  if (posix_memalign(&memory, kLargePage, rounded) != 0) throw std::bad_alloc();
  // Only advice: without large pages the workspace takes small ones as before.
  ::madvise(memory, rounded, MADV_HUGEPAGE);
  return memory;
}

void Workspace::operator delete(void* memory) { std::free(memory); }

}  // namespace charcell
