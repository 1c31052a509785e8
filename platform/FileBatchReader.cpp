#include "platform/FileBatchReader.h"

#include "platform/Failure.h"

#include <algorithm>

namespace charcell {

FileBatchReader::FileBatchReader(std::size_t filesARequest, FileReads reads)
    : filesARequest_(std::max<std::size_t>(filesARequest, 1)) {
  if (reads == FileReads::Single) whyAlone_ = "each file is read alone, as asked";
}

FileBatchReader::~FileBatchReader() = default;

void FileBatchReader::Read(std::span<const std::string> paths) {
  paths_.assign(paths.begin(), paths.end());
  sizes_.assign(paths.size(), std::nullopt);
  first_ = last_ = 0;
}

std::string_view FileBatchReader::Content(std::size_t i) {
  if (i < first_ || i >= last_) ReadFrom(i);
  const std::string_view content =
      sizes_[i] ? std::string_view(held_.get() + (i - first_) * kSmallFileBytes, *sizes_[i])
                : ReadFileInto(paths_[i], alone_);
  ++given_;
  if (content.size() < kSmallFileBytes) ++small_;
  return content;
}

void FileBatchReader::ReadFrom(std::size_t first) {
  first_ = first;
  last_ = std::min(first + filesARequest_, paths_.size());
  for (std::size_t i = first_; i < last_; ++i) sizes_[i].reset();
  const bool mostlySmall = 2 * small_ >= given_;
  given_ = small_ = 0;
  // A request of one file would take as many calls as reading it alone.
  if (!whyAlone_.empty() || !mostlySmall || last_ - first_ < 2) return;
  if (!ring_) {
    int error = 0;
    ring_ = FileRing::Create(filesARequest_, error);
    if (!ring_) {
      whyAlone_ = "io_uring: " + SystemErrorText(error);
      return;
    }
    // Not filled with zeros: every byte given was read into it first.
    held_.reset(new char[filesARequest_ * kSmallFileBytes]);
  }
  // A file is read here only when it gives fewer bytes than its room, so
  // that reading it alone would have found its end in one read as well.
  reads_.resize(last_ - first_);
  for (std::size_t i = first_; i < last_; ++i)
    reads_[i - first_] = {paths_[i].c_str(), held_.get() + (i - first_) * kSmallFileBytes, kSmallFileBytes,
                          std::nullopt};
  if (!ring_->Read(reads_)) {
    // Rings do not fail in use; one that did is not trusted again.
    ring_.reset();
    whyAlone_ = "io_uring failed in use";
  }
  for (std::size_t i = first_; i < last_; ++i) sizes_[i] = reads_[i - first_].size;
}

}  // namespace charcell
