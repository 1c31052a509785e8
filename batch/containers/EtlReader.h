#pragma once

#include "batch/containers/ByteStream.h"
#include "batch/containers/CharacterCodes.h"
#include "batch/containers/Containers.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace charcell {

// A file of the ETL character database: fixed-length big-endian records, no
// file header, the JIS X 0208 code of the character at offset 2.
// - ETL8B, ETL9B: records of 512 and 576 bytes, the first a dummy; a 64 x 63
//   picture of one bit a pixel at offset 8, 8 bytes a row, the leftmost pixel
//   in the highest bit, 1 for ink: ink becomes 0 and paper 255.
// - ETL8G, ETL9G: records of 8,199 bytes; a 128 x 127 picture of 4-bit grey
//   levels, two a byte, the left one in the high half, at offset 60 (ETL8G)
//   or 64 (ETL9G). The levels are densities, 0 for bare paper and 15 for the
//   darkest ink, so a level L becomes 255 - 17 L.
// A file that is not a whole number of records fails as a whole, before any
// sample.
class EtlReader final : public ContainerReader {
 public:
  // `format` is one of the four ETL formats.
  EtlReader(std::unique_ptr<ByteStream> stream, ContainerFormat format);

 protected:
  std::optional<ContainerItem> ReadItem() override { return Item(true); }
  std::optional<ContainerItem> PassItem() override { return Item(false); }
  std::optional<std::uint64_t> ItemOffset() const override { return stream_->Position(); }
  void SeekItem(std::size_t index, std::uint64_t offset) override;

 private:
  // With `picture` false the record is read but not made a picture.
  std::optional<ContainerItem> Item(bool picture);
  // Throws when the file is not a whole number of records.
  void CheckLength();

  std::unique_ptr<ByteStream> stream_;
  ContainerFormat format_;
  bool dummyPassed_;
  bool lengthChecked_ = false;
  JisCodes codes_;
  std::vector<std::uint8_t> record_;
  std::vector<std::uint8_t> levels_;
};

}  // namespace charcell
