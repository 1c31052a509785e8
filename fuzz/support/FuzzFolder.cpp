#include "support/FuzzFolder.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace charcell::fuzz {

FuzzFolder::FuzzFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "charcell-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder like " + pattern);
  path_ = pattern;
}

FuzzFolder::~FuzzFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void FuzzFolder::Empty() const {
  for (const auto& entry : std::filesystem::directory_iterator(path_)) std::filesystem::remove_all(entry.path());
}

}  // namespace charcell::fuzz
