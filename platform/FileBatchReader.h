#pragma once

#include "platform/FileBuffer.h"
#include "platform/FileRing.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace charcell {

// How a FileBatchReader reads: several files a request where the system
// allows it (io_uring), or each file alone as ReadFileInto does.
enum class FileReads { Batched, Single };

// Reads the files a caller is about to need (a batch worker's window of
// pictures) a few at a time, the small ones with one request to the system
// for them all rather than three for each, and gives each file's content
// exactly as ReadFileInto would: the same bytes, and the same failure. A file
// the batched read cannot vouch for (it would not open, is no regular file,
// is empty or not small, changed as it was read) is read alone when its
// content is asked for, so its bytes or its failure are the single read's
// own. Where the system refuses io_uring, or the build has none, every file
// is read alone, and the reader remembers it. A reader belongs to one thread
// at a time.
class FileBatchReader {
 public:
  // A file of fewer bytes is read in a batch. Larger ones gain little from
  // it against the copy of their bytes, and a request's worth of them would
  // no longer be in the processor's cache when they are used.
  static constexpr std::size_t kSmallFileBytes = std::size_t{32} << 10;

  // At most `filesARequest` files are read in one request, and held at a
  // time.
  explicit FileBatchReader(std::size_t filesARequest, FileReads reads = FileReads::Batched);
  ~FileBatchReader();
  FileBatchReader(const FileBatchReader&) = delete;
  FileBatchReader& operator=(const FileBatchReader&) = delete;

  // The files to read next, in the order their contents will be asked for.
  void Read(std::span<const std::string> paths);
  // The content of the i-th file of the last Read, valid until the next
  // call; the failure ReadFileInto gives for it is thrown here. Asking for a
  // file not held reads it and those after it, up to a request's worth.
  // After a request whose files were mostly not small, the next request's
  // files are read alone, until most of a request's are small again; a
  // request of a single file is read alone.
  std::string_view Content(std::size_t i);
  // Whether the i-th file of the last Read came with a batched read
  // (otherwise Content read it alone), once its content was asked for.
  bool ReadInBatch(std::size_t i) const { return sizes_[i].has_value(); }
  // Why the files are read alone, when the system refused batched reads or
  // the build has none, or reading alone was asked for; empty otherwise.
  const std::string& WhyReadAlone() const { return whyAlone_; }

 private:
  // Reads the files from `first` on, a request's worth.
  void ReadFrom(std::size_t first);

  const std::size_t filesARequest_;
  std::unique_ptr<FileRing> ring_;  // made at the first request
  std::string whyAlone_;            // once set, no ring is made
  std::vector<std::string> paths_;
  std::unique_ptr<char[]> held_;                   // a request's small files, kSmallFileBytes each
  FileBuffer alone_;                               // the last file read alone
  std::vector<std::optional<std::size_t>> sizes_;  // of a file read in a batch
  std::size_t first_ = 0, last_ = 0;               // the files held
  std::vector<RingRead> reads_;
  // The contents given of the files of the last request, and how many of
  // them were small.
  std::size_t given_ = 0, small_ = 0;
};

}  // namespace charcell
