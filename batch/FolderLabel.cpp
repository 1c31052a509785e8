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
  return LabelOfFolderName(path.parent_path().filename().string());
}

}  // namespace charcell
