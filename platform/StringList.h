#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace charcell {

// An ordered list of text lines (UTF-8 in memory).
class StringList {
 public:
  void Clear() { lines_.clear(); }
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  const std::vector<std::string>& Lines() const { return lines_; }
  std::size_t Count() const { return lines_.size(); }

  // The file's bytes: every line in Big5 followed by CR LF, the last included.
  std::string FileBytes() const;
  // Writes FileBytes() whole or not at all; "Cannot create file %s" on failure.
  void SaveToFile(const std::filesystem::path& path) const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace charcell
