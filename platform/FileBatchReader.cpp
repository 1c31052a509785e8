#include "platform/FileBatchReader.h"

#include "platform/Failure.h"
#include "platform/FileRing.h"

#include <algorithm>

namespace charcell {

FileBatchReader::FileBatchReader(std::size_t filesARequest, FileReads reads)
    : filesARequest_(std::max<std::size_t>(filesARequest, 1)) {
  if (reads == FileReads::Single) whyAlone_ = "each file is read alone, as asked";
}

FileBatchReader::~FileBatchReader() = default;

void FileBatchReader::Read(std::span<const std::string> paths) {
  paths_.assign(paths.begin(), paths.end());
  if (buffers_.size() < paths.size()) buffers_.resize(paths.size());
  sizes_.assign(paths.size(), std::nullopt);
  if (paths.empty() || !whyAlone_.empty()) return;
  if (!ring_) {
    int error = 0;
    ring_ = FileRing::Create(filesARequest_, error);
    if (!ring_) {
      whyAlone_ = "io_uring: " + SystemErrorText(error);
      return;
    }
  }
  std::vector<RingRead> reads(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    buffers_[i].MakeRoomForAFile();
    reads[i] = {paths_[i].c_str(), buffers_[i].Data(), buffers_[i].Capacity(), std::nullopt};
  }
  if (!ring_->Read(reads)) {
    // Rings do not fail in use; one that did is not trusted again.
    ring_.reset();
    whyAlone_ = "io_uring failed in use";
  }
  for (std::size_t i = 0; i < paths.size(); ++i) sizes_[i] = reads[i].size;
}

std::string_view FileBatchReader::Content(std::size_t i) {
  if (sizes_[i]) return {buffers_[i].Data(), *sizes_[i]};
  return ReadFileInto(paths_[i], buffers_[i]);
}

}  // namespace charcell
