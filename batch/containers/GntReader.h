#pragma once

#include "batch/containers/ByteStream.h"
#include "batch/containers/CharacterCodes.h"
#include "batch/containers/Containers.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace charcell {

// A GNT file: samples one after another, each, little-endian, a uint32 size
// (10 + width x height), the tag's two bytes, uint16 width and height, then
// width x height grey levels row by row from the top, paper 255 and ink dark,
// as the picture keeps them. The label is the tag's GBK character.
class GntReader final : public ContainerReader {
 public:
  explicit GntReader(std::unique_ptr<ByteStream> stream);

 protected:
  std::optional<ContainerItem> ReadItem() override { return Item(true); }
  std::optional<ContainerItem> PassItem() override { return Item(false); }
  std::optional<std::uint64_t> ItemOffset() const override { return stream_->Position(); }
  void SeekItem(std::size_t, std::uint64_t offset) override { stream_->Seek(offset); }

 private:
  // With `picture` false the grey levels are passed over, not read.
  std::optional<ContainerItem> Item(bool picture);

  std::unique_ptr<ByteStream> stream_;
  GbkTags tags_;
  std::vector<std::uint8_t> levels_;
};

}  // namespace charcell
