#pragma once

#include <filesystem>

namespace charcell::fuzz {

// A folder of the fuzzer's own below the system's temporary folder, where the
// code under test may write: made empty before each input and removed when
// the process ends normally.
class FuzzFolder {
 public:
  FuzzFolder();
  ~FuzzFolder();
  FuzzFolder(const FuzzFolder&) = delete;
  FuzzFolder& operator=(const FuzzFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void Empty() const;

 private:
  std::filesystem::path path_;
};

}  // namespace charcell::fuzz
