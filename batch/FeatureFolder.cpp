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
  const std::filesystem::path given(picturePath);
  // An absolute path starts below a folder of its own, which no relative path
  // can name (a "%" of a name is escaped): /tmp/x.bmp and tmp/x.bmp are two
  // files and keep two folders. A ".." stays a part of its own: through a
  // link, sub/../x.bmp is another file than x.bmp, and text alone cannot tell.
  std::filesystem::path folder = given.is_absolute() ? "%2F" : "";
  for (const auto& part : given.relative_path()) {
    const std::string name = part.string();
    if (name.empty() || name == ".") continue;
    folder /= EscapedPart(name);
  }
  return folder.empty() ? std::filesystem::path("%2E") : folder;
}

}  // namespace charcell
