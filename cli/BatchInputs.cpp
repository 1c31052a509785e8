#include "cli/BatchInputs.h"

#include "platform/PictureFile.h"
#include "platform/QtGuiLibrary.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace charcell {
namespace {

// A list entry longer than any path the system can open is a fault in the
// list (a missing separator, say); reading on would hold it all in memory.
constexpr std::size_t kMaxListEntry = PATH_MAX;

std::string LowerExtension(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

BatchInputs::BatchInputs(std::vector<std::string> inputs, std::istream& standardInput, bool nullSeparated,
                         std::optional<std::filesystem::path> skip)
    : inputs_(std::move(inputs)),
      standardInput_(standardInput),
      separator_(nullSeparated ? '\0' : '\n'),
      skip_(std::move(skip)) {}

BatchInputs::EntryKind BatchInputs::KindOf(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  if (entry.is_symlink(error)) return EntryKind::Link;
  return entry.is_directory(error) ? EntryKind::Folder : EntryKind::Other;
}

bool BatchInputs::LooksLikePicture(const std::filesystem::path& path) const {
  if (HasPictureKind(path.string())) return true;  // the window's own kinds
  const std::string extension = LowerExtension(path);
  if (extension.empty()) return false;
  if (!qtExtensions_) qtExtensions_ = QtGui().readerFormats();
  return std::find(qtExtensions_->begin(), qtExtensions_->end(), extension) != qtExtensions_->end();
}

bool BatchInputs::IsSkipped(const std::filesystem::path& folder) const {
  std::error_code error;
  return skip_ && std::filesystem::equivalent(folder, *skip_, error);
}

std::optional<InputPicture> BatchInputs::Enter(const std::filesystem::path& folder) {
  if (IsSkipped(folder)) return std::nullopt;
  Folder entered{folder, {}, 0};
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    entered.entries.push_back({it->path().filename().string(), KindOf(*it)});
  if (error) return InputPicture{folder.string(), "Cannot read folder " + folder.string() + ": " + error.message()};
  std::sort(entered.entries.begin(), entered.entries.end());
  entered.entries.shrink_to_fit();
  folders_.push_back(std::move(entered));
  return std::nullopt;
}

InputPicture BatchInputs::Picture(const std::string& path) {
  std::error_code error;
  const std::string key = std::filesystem::absolute(path, error).lexically_normal().string();
  InputPicture picture{path, {}, false};
  picture.repeat = !seen_.insert(key).second;
  return picture;
}

std::optional<InputPicture> BatchInputs::Named(const std::string& input) {
  // The system reads a name only up to a NUL byte, so such an entry would name
  // another file, or a folder whose entries would each name it again, without end.
  if (input.find('\0') != std::string::npos)
    return InputPicture{input, "The name holds a NUL byte; a list of NUL-ended paths needs -0"};
  std::error_code error;
  if (std::filesystem::is_directory(input, error)) return Enter(input);
  // A named file is measured whatever its name, or reported.
  return Picture(input);
}

std::optional<BatchInputs::ListEntry> BatchInputs::ReadListEntry() {
  std::streambuf& in = *standardInput_.rdbuf();
  constexpr auto kEnd = std::char_traits<char>::eof();
  for (;;) {
    int c = in.sbumpc();
    if (c == kEnd) return std::nullopt;
    ListEntry entry;
    for (; c != kEnd && c != static_cast<unsigned char>(separator_); c = in.sbumpc()) {
      if (entry.path.size() < kMaxListEntry) {
        entry.path += static_cast<char>(c);
      } else {
        entry.tooLong = true;  // read on to the separator without keeping what follows
      }
    }
    if (separator_ == '\n' && !entry.path.empty() && entry.path.back() == '\r') entry.path.pop_back();
    if (!entry.path.empty()) return entry;
  }
}

std::optional<InputPicture> BatchInputs::Next() {
  for (;;) {
    if (!folders_.empty()) {
      Folder& folder = folders_.back();
      if (folder.next == folder.entries.size()) {
        folders_.pop_back();
        continue;
      }
      const Entry& listed = folder.entries[folder.next++];
      const std::filesystem::path entry = folder.path / listed.name;
      std::error_code error;
      if (listed.kind == EntryKind::Folder) {
        if (auto failed = Enter(entry)) return failed;
      } else if (listed.kind == EntryKind::Link && std::filesystem::is_directory(entry, error)) {
        // a link to a folder: not followed
      } else if (LooksLikePicture(entry)) {
        return Picture(entry.string());
      }
      continue;
    }
    if (readingStandardInput_) {
      if (auto entry = ReadListEntry()) {
        if (entry->tooLong)
          return InputPicture{entry->path.substr(0, 64) + "...",
                              "List entry longer than " + std::to_string(kMaxListEntry) + " bytes"};
        if (auto picture = Named(entry->path)) return picture;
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
      if (it->is_directory(error) && IsSkipped(it->path())) it.disable_recursion_pending();
      if (!it->is_directory(error) && LooksLikePicture(it->path())) ++count;
    }
  }
  return count;
}

}  // namespace charcell
