#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/BatchRecord.h"
#include "batch/containers/Containers.h"
#include "batch/FileDigests.h"
#include "platform/GreyLevels.h"

namespace charcell {

// The pixels of a picture a front end holds in memory, made into a picture by
// the worker that measures it, so that a long list of them is never copied
// whole.
using HeldPixels = std::function<HeldPicture()>;

// What a front end names: a path (a picture file, a folder, "-" for a list),
// or a picture it holds, reported under `path` (empty when it has none).
struct BatchInput {
  BatchInput(std::string name) : path(std::move(name)) {}  // NOLINT: a path is an input
  BatchInput(std::string name, HeldPixels held) : path(std::move(name)), pixels(std::move(held)) {}
  BatchInput(std::string name, SampleRange samples) : path(std::move(name)), range(samples) {}
  std::string path;
  HeldPixels pixels;
  std::optional<SampleRange> range;  // of the container at `path`: only these samples
  // Where the file is read when that is not where `path` leads from here (a
  // cluster's worker reads the client's files at their absolute place); the
  // records still say `path`.
  std::string readAt;
};

// One picture to measure, or an input that could not even be listed.
struct InputPicture {
  std::string path;
  std::string error;    // a folder that cannot be read, a list entry too long, a sample that cannot be read
  bool repeat = false;  // the same file came earlier: measured once, reported
  HeldPixels pixels;    // set for a picture that is not read from a file
  RecordSource source;  // a container's sample, a label
  std::string readAt;   // where the file is read, when not at `path`
  // Only when the inputs are planned: the container at `path`, whole, cut
  // into these ranges of its items (none for a picture or a failure).
  std::optional<std::vector<SampleRange>> ranges;

  // An input that could not be listed, and a file to read.
  static InputPicture Failed(std::string path, std::string error) {
    InputPicture failed;
    failed.path = std::move(path);
    failed.error = std::move(error);
    return failed;
  }
  static InputPicture At(std::string path, bool repeat = false, std::string readAt = {}) {
    InputPicture file;
    file.path = std::move(path);
    file.repeat = repeat;
    file.readAt = std::move(readAt);
    return file;
  }

  const std::string& ReadPath() const { return readAt.empty() ? path : readAt; }
  // The records this item stands for: a container's items, or one.
  std::size_t Records() const { return ranges ? (ranges->empty() ? 0 : ranges->back().stop) : 1; }
};

// A failure's message as the records give it: a file read elsewhere than its
// path leads (a worker's absolute place) is named by its path as given, as
// the batch on the client's machine would name it.
std::string NamedAsGiven(std::string message, const InputPicture& input);

// Where the labels of pictures come from, besides a container's own.
struct Labels {
  bool fromFolder = false;  // a file's label is the name of the folder that holds it
  // Names for the class numbers of IDX files, the first naming class 0.
  std::vector<std::string> classNames;
};

// What to do with a picture file given again.
enum class Repeats { MeasureOnce, MeasureEach };

// How the inputs are walked, beyond the paths themselves.
struct InputOptions {
  // The list that "-" names, its paths ended by a line feed or, with
  // nullSeparated, a NUL; without one "-" is a file's name like any other.
  std::istream* list = nullptr;
  bool nullSeparated = false;
  std::optional<std::filesystem::path> skip;  // a folder never searched (the output folder)
  Repeats repeats = Repeats::MeasureOnce;
  Labels labels;
  // Plans the run instead of giving its pictures: each container comes once,
  // whole, cut into ranges of this many items, passing over its pictures.
  std::optional<std::size_t> planRanges;
};

// The pictures named by the inputs, one at a time, in a stable order: files as
// given, folders searched recursively in name order (only picture files and
// containers), a container's samples in the order it holds them, "-"
// a list on the given stream, each entry a file or a folder, ended by a line
// feed or, with nullSeparated, a NUL. Folders are read as they are reached, so
// a long list is never held whole. Links to folders met while searching are
// not followed, so no folder is visited twice and a link loop ends; the
// options' folder `skip` is never searched.
class BatchInputs {
 public:
  BatchInputs(std::vector<BatchInput> inputs, InputOptions options);

  std::optional<InputPicture> Next();

  // The folders named (as inputs or list entries) whose search has ended
  // without a picture, a sample or a failure to record, as they were named: a
  // mistyped path or a copy not yet made, which would otherwise pass for a
  // run that went well.
  const std::vector<std::string>& EmptyFolders() const { return emptyFolders_; }

 private:
  std::optional<InputPicture> NextItem();
  // A named folder's search begins, and ends with nothing more in it.
  void BeginSearch(const std::string& folder);
  void EndSearch();
  // An entry's own kind (a link as a link), as the listing gives it on most
  // file systems: asking the system again for each entry costs a call.
  enum class EntryKind : std::uint8_t { Folder, Link, Other };
  // Eight bytes an entry, its name in the folder's one buffer of names: a
  // folder may hold a million pictures.
  struct Entry {
    std::uint32_t name;  // where its name starts in `names`, ended by a NUL
    EntryKind kind;
    bool repeat;  // a file named earlier, or the whole folder met before
  };
  struct Folder {
    std::filesystem::path path;
    std::string names;
    std::vector<Entry> entries;  // sorted by name
    std::size_t next = 0;
  };
  struct ListEntry {
    std::string path;  // at most the system's path limit
    bool tooLong = false;
  };
  // The next entry of the list on the stream, or nothing at its end.
  std::optional<ListEntry> ReadListEntry();
  // A path named on the command line or in a list: a file is a picture, a
  // folder is entered and searched.
  std::optional<InputPicture> Named(const std::string& input);
  // Enters a folder to search; one that cannot be read comes back as a failure.
  std::optional<InputPicture> Enter(const std::filesystem::path& folder);
  bool IsSkipped(const std::filesystem::path& folder) const;
  // A file named on the command line or in a list.
  InputPicture NamedPicture(const std::string& path);
  // A picture file to measure, or the first item of a container (of its
  // `range` when there is one).
  std::optional<InputPicture> File(InputPicture picture, std::optional<SampleRange> range = std::nullopt);
  // The next item of the container being read, if any.
  std::optional<InputPicture> NextSample();
  // The next failure of a range whose container could not be opened, if any.
  std::optional<InputPicture> NextFailedInRange();
  // Whether a folder searched earlier held the named file: some folder above
  // its real path was entered, and its name is a picture's.
  bool FoundEarlier(const std::string& path) const;

  std::vector<BatchInput> inputs_;
  std::size_t nextInput_ = 0;
  const InputOptions options_;
  const char separator_;
  bool readingList_ = false;
  std::vector<Folder> folders_;
  std::unique_ptr<ContainerReader> container_;
  std::string containerPath_;
  // A range of a container that could not be opened, and its samples still
  // to fail.
  struct FailedRange {
    InputPicture failure;
    std::size_t next;
    std::size_t stop;
  };
  std::optional<FailedRange> failedRange_;
  FileDigests named_;    // the files named so far
  FileDigests entered_;  // the folders searched so far
  std::optional<std::string> searched_;  // the named folder being searched
  bool searchGave_ = false;              // whether it has given a record yet
  std::vector<std::string> emptyFolders_;
};

// What a front end says of a folder named that held nothing to measure.
std::string NothingFoundIn(const std::string& folder);

}  // namespace charcell
