#pragma once

#include "platform/FileBuffer.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace charcell {

class FileRing;

// How a FileBatchReader reads: several files a request where the system
// allows it (io_uring), or each file alone as ReadFileInto does.
enum class FileReads { Batched, Single };

// Reads the files a caller is about to need (a batch worker's window of
// pictures) with a few requests to the system rather than three for each,
// and gives each file's content exactly as ReadFileInto would: the same
// bytes, and the same failure. A file the batched read cannot vouch for (it
// would not open, is no regular file, is empty or large, changed as it was
// read) is read alone when its content is asked for, so its bytes or its
// failure are the single read's own. Where the system refuses io_uring, or
// the build has none, every file is read alone, and the reader remembers it.
// A reader belongs to one thread at a time.
class FileBatchReader {
 public:
  // At most `filesARequest` files are asked for in one request.
  explicit FileBatchReader(std::size_t filesARequest, FileReads reads = FileReads::Batched);
  ~FileBatchReader();
  FileBatchReader(const FileBatchReader&) = delete;
  FileBatchReader& operator=(const FileBatchReader&) = delete;

  // Reads the files, in as many requests as they need.
  void Read(std::span<const std::string> paths);
  // The content of the i-th file of the last Read, valid until the next
  // Read; the failure ReadFileInto gives for it is thrown here.
  std::string_view Content(std::size_t i);
  // Whether the i-th file of the last Read came with the batched read
  // (otherwise Content reads it alone).
  bool ReadInBatch(std::size_t i) const { return sizes_[i].has_value(); }
  // Why the files are read alone, when the system refused batched reads or
  // the build has none; empty otherwise.
  const std::string& WhyReadAlone() const { return whyAlone_; }

 private:
  const std::size_t filesARequest_;
  std::unique_ptr<FileRing> ring_;  // made at the first Read
  std::string whyAlone_;            // once set, no ring is made
  std::vector<std::string> paths_;
  std::vector<FileBuffer> buffers_;
  std::vector<std::optional<std::size_t>> sizes_;  // of a file read in the batch
};

}  // namespace charcell
