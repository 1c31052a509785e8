#include "batch/LabelMap.h"

#include "platform/Failure.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace charcell {

std::vector<std::string> ReadLabelMap(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw UsageError("--label-map cannot read " + file + ": " + std::strerror(errno));
  std::string text(kMaxLabelMapBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) throw UsageError("--label-map cannot read " + file + ": " + std::strerror(errno));
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxLabelMapBytes)
    throw UsageError("--label-map " + file + " is larger than a map of class names can be (" +
                     std::to_string(kMaxLabelMapBytes >> 20) + " MiB): is it the right file?");
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::vector<std::string> names;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    names.push_back(std::move(line));
    start = end + 1;
  }
  if (names.empty()) throw UsageError("--label-map names no class: " + file);
  return names;
}

}  // namespace charcell
