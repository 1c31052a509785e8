#include "cli/BatchInputs.h"

#include "platform/PictureFile.h"

#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <cctype>

namespace charcell {
namespace {

std::string LowerExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

std::vector<std::filesystem::path> SortedEntries(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> entries;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    entries.push_back(it->path());
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace

BatchInputs::BatchInputs(std::vector<std::string> inputs, std::istream& standardInput)
    : inputs_(std::move(inputs)), standardInput_(standardInput) {
  for (const QByteArray& format : QImageReader::supportedImageFormats())
    qtExtensions_.push_back(format.toLower().toStdString());
}

bool BatchInputs::LooksLikePicture(const std::filesystem::path& path) const {
  if (HasPictureKind(path.string())) return true;  // the window's own kinds
  const std::string extension = LowerExtension(path);
  return !extension.empty() &&
         std::find(qtExtensions_.begin(), qtExtensions_.end(), extension) != qtExtensions_.end();
}

void BatchInputs::Enter(const std::filesystem::path& folder, const std::filesystem::path& root) {
  folders_.push_back({root, SortedEntries(folder), 0});
}

std::optional<InputPicture> BatchInputs::Next() {
  for (;;) {
    if (!folders_.empty()) {
      Folder& folder = folders_.back();
      if (folder.next == folder.entries.size()) {
        folders_.pop_back();
        continue;
      }
      const std::filesystem::path entry = folder.entries[folder.next++];
      std::error_code error;
      if (std::filesystem::is_directory(entry, error)) {
        Enter(entry, folder.root);
      } else if (LooksLikePicture(entry)) {
        return InputPicture{entry.string(), entry.lexically_relative(folder.root).replace_extension().string()};
      }
      continue;
    }
    if (readingStandardInput_) {
      std::string line;
      if (std::getline(standardInput_, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (auto picture = Named(line)) return picture;
        continue;
      }
      readingStandardInput_ = false;
    }
    if (nextInput_ == inputs_.size()) return std::nullopt;
    const std::string input = inputs_[nextInput_++];
    if (input == "-") {
      readingStandardInput_ = true;
    } else if (auto picture = Named(input)) {
      return picture;
    }
  }
}

std::optional<InputPicture> BatchInputs::Named(const std::string& input) {
  std::error_code error;
  if (std::filesystem::is_directory(input, error)) {
    Enter(input, input);
    return std::nullopt;
  }
  // A named file is measured whatever its name, or reported.
  return InputPicture{input, std::filesystem::path(input).stem().string()};
}

std::optional<std::size_t> BatchInputs::CountAhead() const {
  if (std::find(inputs_.begin(), inputs_.end(), "-") != inputs_.end()) return std::nullopt;
  std::size_t count = 0;
  for (const auto& input : inputs_) {
    std::error_code error;
    if (!std::filesystem::is_directory(input, error)) {
      ++count;
      continue;
    }
    for (std::filesystem::recursive_directory_iterator it(input, error), end; !error && it != end;
         it.increment(error)) {
      if (!it->is_directory(error) && LooksLikePicture(it->path())) ++count;
    }
  }
  return count;
}

}  // namespace charcell
