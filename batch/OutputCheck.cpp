#include "batch/OutputCheck.h"

#include "platform/Failure.h"
#include "platform/PictureNames.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

namespace charcell {
namespace {

struct FileId {
  dev_t device;
  ino_t inode;
  friend bool operator==(const FileId&, const FileId&) = default;
};

// What the name is to the system, or nothing when it is not there yet (a new
// file is no other file).
std::optional<FileId> IdOf(const std::string& name) {
  struct stat status {};
  const int result = name == "-" ? ::fstat(1, &status) : ::stat(name.c_str(), &status);
  if (result != 0) return std::nullopt;
  return FileId{status.st_dev, status.st_ino};
}

// Whether two outputs are one file: the same file to the system, or two
// names of one file yet to be made.
bool SameOutput(const std::string& a, const std::string& b) {
  const auto idA = IdOf(a), idB = IdOf(b);
  if (idA || idB) return idA == idB;
  if (a == "-" || b == "-") return a == b;
  std::error_code error;
  return std::filesystem::weakly_canonical(std::filesystem::absolute(a, error), error) ==
         std::filesystem::weakly_canonical(std::filesystem::absolute(b, error), error);
}

// Whether `file` lies below `folder`, links resolved; a file yet to be made
// lies where its folder does.
bool Inside(const std::string& file, const std::string& folder) {
  std::error_code error;
  const auto realFile = std::filesystem::weakly_canonical(std::filesystem::absolute(file, error), error);
  if (error) return false;
  const auto realFolder = std::filesystem::canonical(folder, error);
  if (error) return false;
  const auto [end, unused] = std::mismatch(realFolder.begin(), realFolder.end(), realFile.begin(), realFile.end());
  return end == realFolder.end();
}

}  // namespace

void CheckOutputs(const std::vector<std::pair<std::string, std::string>>& outputs,
                  const std::vector<std::string>& inputs) {
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const auto& [option, name] = outputs[i];
    for (std::size_t j = 0; j < i; ++j) {
      if (SameOutput(outputs[j].second, name))
        throw UsageError(outputs[j].first + " and " + option + " name the same file: " + name);
    }
    for (const auto& input : inputs) {
      std::error_code error;
      if (input == "-") continue;
      // An input not there yet would be the output once it is made.
      if (SameOutput(name, input)) throw UsageError(option + " names an input: " + name);
      // Made or not yet, such a file would be searched out and measured as
      // one of the run's own pictures. Whether the name is a picture's is
      // asked last: for names no built-in reader knows, it asks Qt's
      // readers, which loads Qt into a run that never needs it.
      if (name != "-" && std::filesystem::is_directory(input, error) && Inside(name, input) &&
          LooksLikePictureName(name))
        throw UsageError(option + " names a picture of the input folder " + input + ": " + name);
    }
  }
}

}  // namespace charcell
