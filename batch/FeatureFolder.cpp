#include "batch/FeatureFolder.h"

namespace charcell {
namespace {

std::string EscapedPart(const std::string& part) {
  if (part == "..") return "%2E%2E";
  std::string escaped;
  for (const char c : part) escaped += c == '%' ? std::string("%25") : std::string(1, c);
  return escaped;
}

}  // namespace

std::filesystem::path FeatureFolderFor(const std::string& picturePath) {
  std::filesystem::path folder;
  for (const auto& part : std::filesystem::path(picturePath).lexically_normal().relative_path()) {
    const std::string name = part.string();
    if (name.empty() || name == ".") continue;
    folder /= EscapedPart(name);
  }
  return folder.empty() ? std::filesystem::path("%2E") : folder;
}

}  // namespace charcell
