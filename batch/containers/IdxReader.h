#pragma once

#include "batch/containers/ByteStream.h"
#include "batch/containers/Containers.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace charcell {

// An IDX file of pictures: big-endian, the magic number 0x00000803 (unsigned
// bytes, three dimensions), the count, rows and columns, then the pictures,
// a byte a pixel, ink stored light on dark (the levels are turned round).
// The labels come from an IDX labels file (magic 0x00000801, the count, a
// byte a label) when there is one: the label is the class number as text,
// as is the code. Both files are read together, front to back; a labels file
// that is not one, or holds another count of labels, fails the first sample.
class IdxReader final : public ContainerReader {
 public:
  // `labels` may be null; `labelsName` names it in the failures.
  IdxReader(std::unique_ptr<ByteStream> pictures, std::unique_ptr<ByteStream> labels, std::string labelsName);

 protected:
  std::optional<ContainerItem> ReadItem() override { return Item(true); }
  std::optional<ContainerItem> PassItem() override { return Item(false); }
  std::optional<std::uint64_t> ItemOffset() const override { return pictures_->Position(); }
  void SeekItem(std::size_t index, std::uint64_t offset) override;

 private:
  // With `picture` false the levels are passed over, not read.
  std::optional<ContainerItem> Item(bool picture);
  void ReadHeaders();

  std::unique_ptr<ByteStream> pictures_;
  std::unique_ptr<ByteStream> labels_;
  std::string labelsName_;
  bool headersRead_ = false;
  std::uint32_t count_ = 0;
  std::uint32_t rows_ = 0;
  std::uint32_t columns_ = 0;
  std::uint32_t read_ = 0;
  std::vector<std::uint8_t> levels_;
};

// The labels file beside an IDX pictures file, if there is one: the name
// with its last "images" made "labels" and "idx3" made "idx1", gzipped or not
// ("train-images-idx3-ubyte.gz" pairs with "train-labels-idx1-ubyte.gz").
std::optional<std::string> IdxLabelsPath(const std::string& picturesPath);

}  // namespace charcell
