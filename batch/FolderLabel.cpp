#include "batch/FolderLabel.h"

#include "platform/Utf8.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>

namespace charcell {

std::string LabelOfFolderName(const std::string& name) {
  const std::string digits = name.size() > 2 ? name.substr(2) : "";
  if (name.starts_with("U+") && digits.size() >= 4 && digits.size() <= 6 &&
      std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isxdigit(c); })) {
    if (const std::optional<std::string> character = Utf8OfCodePoint(std::stoul(digits, nullptr, 16)))
      return *character;
  }
  return name;
}

std::string LabelFromFolder(const std::filesystem::path& path) {
  // The folder as the system finds it, whatever the spelling: "0001.bmp",
  // "./0001.bmp" and "../U+6C38/./0001.bmp" are all in U+6C38.
  std::error_code error;
  const std::filesystem::path parent = path.parent_path().empty() ? "." : path.parent_path();
  const std::filesystem::path folder = std::filesystem::canonical(parent, error);
  if (error) return LabelOfFolderName(parent.lexically_normal().filename().string());
  return LabelOfFolderName(folder.filename().string());
}

}  // namespace charcell
