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
};

// One picture to measure, or an input that could not even be listed.
struct InputPicture {
  std::string path;
  std::string error;    // a folder that cannot be read, a list entry too long, a sample that cannot be read
  bool repeat = false;  // the same file came earlier: measured once, reported
  HeldPixels pixels;    // set for a picture that is not read from a file
  RecordSource source;  // a container's sample, a label
};

// Where the labels of pictures come from, besides a container's own.
struct Labels {
  bool fromFolder = false;  // a file's label is the name of the folder that holds it
  // Names for the class numbers of IDX files, the first naming class 0.
  std::vector<std::string> classNames;
};

// What to do with a picture file given again.
enum class Repeats { MeasureOnce, MeasureEach };

// The pictures named by the inputs, one at a time, in a stable order: files as
// given, folders searched recursively in name order (only picture files and
// containers), a container's samples in the order it holds them, "-"
// a list on the given stream, each entry a file or a folder, ended by a line
// feed or, with nullSeparated, a NUL. Folders are read as they are reached, so
// a long list is never held whole. Links to folders met while searching are
// not followed, so no folder is visited twice and a link loop ends; the
// folder `skip` (the output folder) is never searched.
class BatchInputs {
 public:
  BatchInputs(std::vector<BatchInput> inputs, std::istream& standardInput, bool nullSeparated,
              std::optional<std::filesystem::path> skip, Repeats repeats = Repeats::MeasureOnce,
              Labels labels = {});

  std::optional<InputPicture> Next();

  // Gives a container as one input, as a file, not its samples: for a front
  // end that lists the files to share them out.
  void KeepContainersWhole() { containersWhole_ = true; }

  // Counts what Next would return without consuming it; nothing when a list
  // comes from the stream (it can be read only once).
  std::optional<std::size_t> CountAhead() const;

 private:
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
  // Whether a folder searched earlier held the named file: some folder above
  // its real path was entered, and its name is a picture's.
  bool FoundEarlier(const std::string& path) const;

  std::vector<BatchInput> inputs_;
  std::size_t nextInput_ = 0;
  std::istream& standardInput_;
  const char separator_;
  bool readingStandardInput_ = false;
  std::optional<std::filesystem::path> skip_;
  const Repeats repeats_;
  std::vector<Folder> folders_;
  Labels labels_;
  bool containersWhole_ = false;
  std::unique_ptr<ContainerReader> container_;
  std::string containerPath_;
  FileDigests named_;    // the files named so far
  FileDigests entered_;  // the folders searched so far
};

}  // namespace charcell
