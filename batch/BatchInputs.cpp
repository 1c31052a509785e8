#include "batch/BatchInputs.h"

#include "platform/Failure.h"
#include "platform/PictureNames.h"

#include <algorithm>
#include <climits>

namespace charcell {
namespace {

// A list entry longer than any path the system can open is a fault in the
// list (a missing separator, say); reading on would hold it all in memory.
constexpr std::size_t kMaxListEntry = PATH_MAX;

}  // namespace

BatchInputs::BatchInputs(std::vector<BatchInput> inputs, std::istream& standardInput, bool nullSeparated,
                         std::optional<std::filesystem::path> skip, Repeats repeats)
    : inputs_(std::move(inputs)),
      standardInput_(standardInput),
      separator_(nullSeparated ? '\0' : '\n'),
      skip_(std::move(skip)),
      repeats_(repeats) {}

BatchInputs::EntryKind BatchInputs::KindOf(const std::filesystem::directory_entry& entry) {
  std::error_code error;
  if (entry.is_symlink(error)) return EntryKind::Link;
  return entry.is_directory(error) ? EntryKind::Folder : EntryKind::Other;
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
  if (error) return InputPicture{folder.string(), CannotReadFolder(folder.string(), error.value()).what(), false, {}};
  std::sort(entered.entries.begin(), entered.entries.end());
  entered.entries.shrink_to_fit();
  folders_.push_back(std::move(entered));
  return std::nullopt;
}

InputPicture BatchInputs::Picture(const std::string& path) {
  if (repeats_ == Repeats::MeasureEach) return InputPicture{path, {}, false, {}};
  std::error_code error;
  const std::string key = std::filesystem::absolute(path, error).lexically_normal().string();
  InputPicture picture{path, {}, false, {}};
  picture.repeat = !seen_.insert(key).second;
  return picture;
}

std::optional<InputPicture> BatchInputs::Named(const std::string& input) {
  // The system reads a name only up to a NUL byte, so such an entry would name
  // another file, or a folder whose entries would each name it again, without end.
  if (input.find('\0') != std::string::npos)
    return InputPicture{input, "The name holds a NUL byte; a list of NUL-ended paths needs -0", false, {}};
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
      } else if (LooksLikePictureName(entry.string())) {
        return Picture(entry.string());
      }
      continue;
    }
    if (readingStandardInput_) {
      if (auto entry = ReadListEntry()) {
        if (entry->tooLong)
          return InputPicture{entry->path.substr(0, 64) + "...",
                              "List entry longer than " + std::to_string(kMaxListEntry) + " bytes", false, {}};
        if (auto picture = Named(entry->path)) return picture;
        continue;
      }
      readingStandardInput_ = false;
    }
    if (nextInput_ == inputs_.size()) return std::nullopt;
    BatchInput& given = inputs_[nextInput_++];
    if (given.pixels) return InputPicture{given.path, {}, false, std::move(given.pixels)};
    const std::string input = std::move(given.path);
    if (input == "-") {
      readingStandardInput_ = true;
    } else if (auto picture = Named(input)) {
      return picture;
    }
  }
}

std::optional<std::size_t> BatchInputs::CountAhead() const {
  std::size_t count = 0;
  for (const auto& [input, pixels] : inputs_) {
    if (input == "-" && !pixels) return std::nullopt;
    std::error_code error;
    if (!std::filesystem::is_directory(input, error)) {
      ++count;
      continue;
    }
    for (std::filesystem::recursive_directory_iterator it(input, error), end; !error && it != end;
         it.increment(error)) {
      if (it->is_directory(error) && IsSkipped(it->path())) it.disable_recursion_pending();
      if (!it->is_directory(error) && LooksLikePictureName(it->path().string())) ++count;
    }
  }
  return count;
}

}  // namespace charcell
