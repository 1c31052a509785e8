#include "batch/BatchInputs.h"

#include "batch/FolderLabel.h"
#include "batch/containers/OpenContainer.h"
#include "platform/Failure.h"
#include "platform/PictureNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cstring>

namespace charcell {
namespace {

// A list entry longer than any path the system can open is a fault in the
// list (a missing separator, say); reading on would hold it all in memory.
constexpr std::size_t kMaxListEntry = PATH_MAX;

}  // namespace

std::string NamedAsGiven(std::string message, const InputPicture& input) {
  const std::string& read = input.readAt;
  if (read.empty() || read == input.path) return message;
  for (std::size_t at = message.find(read); at != std::string::npos; at = message.find(read, at + input.path.size()))
    message.replace(at, read.size(), input.path);
  return message;
}

std::string NothingFoundIn(const std::string& folder) { return "no pictures or samples found in " + folder; }

BatchInputs::BatchInputs(std::vector<BatchInput> inputs, InputOptions options)
    : inputs_(std::move(inputs)), options_(std::move(options)), separator_(options_.nullSeparated ? '\0' : '\n') {}

bool BatchInputs::IsSkipped(const std::filesystem::path& folder) const {
  std::error_code error;
  return options_.skip && std::filesystem::equivalent(folder, *options_.skip, error);
}

std::optional<InputPicture> BatchInputs::Enter(const std::filesystem::path& folder) {
  if (IsSkipped(folder)) return std::nullopt;
  const auto failed = [&](int error) {
    return InputPicture::Failed(folder.string(), CannotReadFolder(folder.string(), error).what());
  };
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return failed(errno);
  struct stat status {};
  if (::fstat(::dirfd(listing), &status) != 0) {
    const int error = errno;
    ::closedir(listing);
    return failed(error);
  }
  // A folder met again (given twice, or inside one given before) holds only
  // pictures measured already.
  const bool metBefore = options_.repeats == Repeats::MeasureOnce && !entered_.Insert(status.st_dev, status.st_ino);
  Folder entered{folder, {}, {}, 0};
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    struct stat own {};
    // Some file systems leave the kind to be asked for.
    if (type == DT_UNKNOWN && ::fstatat(::dirfd(listing), entry->d_name, &own, AT_SYMLINK_NOFOLLOW) == 0)
      type = S_ISDIR(own.st_mode) ? DT_DIR : S_ISLNK(own.st_mode) ? DT_LNK : DT_REG;
    const EntryKind kind = type == DT_DIR ? EntryKind::Folder : type == DT_LNK ? EntryKind::Link : EntryKind::Other;
    // The entry's own inode, on the folder's device: no call to the system.
    const bool repeat = metBefore || (kind == EntryKind::Other && named_.Contains(status.st_dev, entry->d_ino));
    entered.entries.push_back({static_cast<std::uint32_t>(entered.names.size()), kind, repeat});
    entered.names.append(name).push_back('\0');
  }
  const int error = errno;
  ::closedir(listing);
  if (error != 0) return failed(error);
  const char* names = entered.names.c_str();
  std::sort(entered.entries.begin(), entered.entries.end(),
            [names](const Entry& a, const Entry& b) { return std::strcmp(names + a.name, names + b.name) < 0; });
  entered.entries.shrink_to_fit();
  entered.names.shrink_to_fit();
  folders_.push_back(std::move(entered));
  return std::nullopt;
}

bool BatchInputs::FoundEarlier(const std::string& path) const {
  if (entered_.Empty() || !LooksLikePictureName(path)) return false;
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(path, error);
  if (error) return false;
  for (std::filesystem::path folder = real.parent_path();; folder = folder.parent_path()) {
    struct stat status {};
    if (::stat(folder.c_str(), &status) == 0 && entered_.Contains(status.st_dev, status.st_ino)) return true;
    if (folder == folder.root_path()) return false;
  }
}

InputPicture BatchInputs::NamedPicture(const std::string& path) {
  InputPicture picture = InputPicture::At(path);
  struct stat status {};
  // A file the system cannot find fails when it is measured, each time.
  if (options_.repeats == Repeats::MeasureEach || ::stat(path.c_str(), &status) != 0) return picture;
  picture.repeat = !named_.Insert(status.st_dev, status.st_ino) || FoundEarlier(path);
  return picture;
}

std::optional<InputPicture> BatchInputs::Named(const std::string& input) {
  // The system reads a name only up to a NUL byte, so such an entry would name
  // another file, or a folder whose entries would each name it again, without end.
  if (input.find('\0') != std::string::npos)
    return InputPicture::Failed(input, "The name holds a NUL byte; a list of NUL-ended paths needs -0");
  std::error_code error;
  if (std::filesystem::is_directory(input, error)) {
    BeginSearch(input);
    std::optional<InputPicture> failed = Enter(input);
    if (failed || folders_.empty()) EndSearch();  // unreadable, or never searched (the output folder)
    return failed;
  }
  // A named file is measured whatever its name, or reported.
  return File(NamedPicture(input));
}

std::optional<InputPicture> BatchInputs::File(InputPicture picture, std::optional<SampleRange> range) {
  if (picture.repeat || !IsContainer(picture.path)) {
    if (options_.labels.fromFolder) {
      picture.source.labelled = true;
      picture.source.label = LabelFromFolder(picture.path);
    }
    return picture;
  }
  try {
    container_ = OpenContainer(picture.path, picture.readAt);
    if (range) container_->Restrict(*range);
    if (options_.planRanges) {
      picture.ranges = container_->Split(*options_.planRanges);
      container_.reset();
      return picture;
    }
  } catch (const std::exception& failure) {
    container_.reset();
    picture.error = ErrorBoxText(failure.what());
    if (!range) return picture;
    // A range stands for its samples, counted when the container could be
    // read: each gets its failure, so that no record goes missing.
    failedRange_ = FailedRange{std::move(picture), range->start, range->stop};
    return NextFailedInRange();
  }
  containerPath_ = picture.path;
  return NextSample();
}

std::optional<InputPicture> BatchInputs::NextSample() {
  std::optional<ContainerItem> item = container_->Next();
  if (!item) {
    container_.reset();
    return std::nullopt;
  }
  InputPicture picture = InputPicture::At(containerPath_);
  if (auto* failed = std::get_if<FailedSample>(&*item)) {
    picture.source.index = failed->index;
    picture.error = failed->reason;
    return picture;
  }
  auto& sample = std::get<ContainerSample>(*item);
  picture.source = {sample.index, true, std::move(sample.label), std::move(sample.labelCode), sample.classNumber};
  const auto format = ContainerFormatOf(containerPath_);
  if (format == ContainerFormat::Idx && !options_.labels.classNames.empty()) {
    // A class number within the map takes its name.
    std::size_t number = 0;
    const std::string& code = *picture.source.labelCode;
    const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), number);
    if (error == std::errc() && end == code.data() + code.size() && number < options_.labels.classNames.size())
      picture.source.label = options_.labels.classNames[number];
  }
  picture.pixels = [held = std::move(sample.picture)] { return held; };
  return picture;
}

std::optional<InputPicture> BatchInputs::NextFailedInRange() {
  if (failedRange_->next == failedRange_->stop) {
    failedRange_.reset();
    return std::nullopt;
  }
  InputPicture failed = failedRange_->failure;
  failed.source.index = failedRange_->next++;
  return failed;
}

std::optional<BatchInputs::ListEntry> BatchInputs::ReadListEntry() {
  std::streambuf& in = *options_.list->rdbuf();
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

void BatchInputs::BeginSearch(const std::string& folder) {
  searched_ = folder;
  searchGave_ = false;
}

void BatchInputs::EndSearch() {
  if (searched_ && !searchGave_) emptyFolders_.push_back(*searched_);
  searched_.reset();
}

std::optional<InputPicture> BatchInputs::Next() {
  std::optional<InputPicture> item = NextItem();
  // A container planned without a sample gives no record.
  if (item && item->Records() > 0) searchGave_ = true;
  return item;
}

std::optional<InputPicture> BatchInputs::NextItem() {
  for (;;) {
    if (failedRange_) {
      if (auto failed = NextFailedInRange()) return failed;
      continue;
    }
    if (container_) {
      if (auto sample = NextSample()) return sample;
      continue;
    }
    if (!folders_.empty()) {
      Folder& folder = folders_.back();
      if (folder.next == folder.entries.size()) {
        folders_.pop_back();
        if (folders_.empty()) EndSearch();
        continue;
      }
      const Entry listed = folder.entries[folder.next++];
      const std::filesystem::path entry = folder.path / (folder.names.c_str() + listed.name);
      struct stat target {};
      if (listed.kind == EntryKind::Folder) {
        if (auto failed = Enter(entry)) return failed;
      } else if (listed.kind == EntryKind::Link && ::stat(entry.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
        // a link to a folder: not followed
      } else if (LooksLikePictureName(entry.string()) || IsContainer(entry.string())) {
        // A link to a file is the file it names: a repeat when that was named.
        const bool linkedRepeat = listed.kind == EntryKind::Link && options_.repeats == Repeats::MeasureOnce &&
                                  target.st_ino != 0 && named_.Contains(target.st_dev, target.st_ino);
        if (auto picture = File(InputPicture::At(entry.string(), listed.repeat || linkedRepeat)))
          return picture;
      }
      continue;
    }
    if (readingList_) {
      if (auto entry = ReadListEntry()) {
        if (entry->tooLong)
          return InputPicture::Failed(entry->path.substr(0, 64) + "...",
                                      "List entry longer than " + std::to_string(kMaxListEntry) + " bytes");
        if (auto picture = Named(entry->path)) return picture;
        continue;
      }
      readingList_ = false;
    }
    if (nextInput_ == inputs_.size()) return std::nullopt;
    BatchInput& given = inputs_[nextInput_++];
    if (given.pixels) {
      InputPicture held = InputPicture::At(given.path);
      held.pixels = std::move(given.pixels);
      return held;
    }
    if (given.range) {
      // Part of a container shared out: its samples, however often it is given.
      if (auto sample = File(InputPicture::At(std::move(given.path), false, std::move(given.readAt)), given.range))
        return sample;
      continue;
    }
    if (!given.readAt.empty()) {
      // A file the client listed: measured where it is read, as often as it comes.
      if (auto picture = File(InputPicture::At(std::move(given.path), false, std::move(given.readAt))))
        return picture;
      continue;
    }
    const std::string input = std::move(given.path);
    if (input == "-" && options_.list) {
      readingList_ = true;
    } else if (auto picture = Named(input)) {
      return picture;
    }
  }
}

}  // namespace charcell
