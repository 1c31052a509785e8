#pragma once

#include "batch/ByteStream.h"
#include "batch/CharacterCodes.h"
#include "batch/Containers.h"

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
  std::optional<ContainerItem> ReadItem() override;

 private:
  std::unique_ptr<ByteStream> stream_;
  GbkTags tags_;
  std::vector<std::uint8_t> levels_;
};

}  // namespace charcell
