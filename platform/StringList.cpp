#include "platform/StringList.h"

#include "platform/Big5.h"
#include "platform/FileWriter.h"

namespace charcell {

std::string StringList::FileBytes() const {
  std::string bytes;
  for (const auto& line : lines_) {
    bytes += ToBig5(line);
    bytes += "\r\n";
  }
  return bytes;
}

void StringList::SaveToFile(const std::filesystem::path& path) const {
  WriteFileAtomically(path, FileBytes());
}

}  // namespace charcell
