#include "batch/containers/EtlReader.h"

#include "platform/GreyLevels.h"
#include "platform/Failure.h"

#include <string>

namespace charcell {
namespace {

struct RecordLayout {
  std::size_t bytes;
  bool dummyFirst;
  std::size_t pictureAt;
  int width;
  int height;
  int bitsPerPixel;
};

RecordLayout LayoutOf(ContainerFormat format) {
  switch (format) {
    case ContainerFormat::Etl8B:
      return {512, true, 8, 64, 63, 1};
    case ContainerFormat::Etl9B:
      return {576, true, 8, 64, 63, 1};
    case ContainerFormat::Etl8G:
      return {8199, false, 60, 128, 127, 4};
    case ContainerFormat::Etl9G:
      return {8199, false, 64, 128, 127, 4};
    default:
      throw Failure("Not a format of the ETL character database");
  }
}

// Bit or nibble x of a row packed from the highest bits down, as a grey
// level with ink dark.
std::uint8_t Level(const std::uint8_t* row, int x, int bitsPerPixel) {
  if (bitsPerPixel == 1) return (row[x / 8] >> (7 - x % 8) & 1) ? 0 : 255;
  const int density = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0xF;
  return static_cast<std::uint8_t>(255 - 17 * density);
}

}  // namespace

EtlReader::EtlReader(std::unique_ptr<ByteStream> stream, ContainerFormat format)
    : stream_(std::move(stream)), format_(format), dummyPassed_(!LayoutOf(format).dummyFirst) {}

void EtlReader::CheckLength() {
  lengthChecked_ = true;
  // The records carry no length or mark of their own: in a file cut short or
  // grown, whatever was lost or added, every record after it is read from
  // the wrong place, so no record of it is trusted.
  const std::size_t bytes = LayoutOf(format_).bytes;
  const std::optional<std::uint64_t> length = stream_->Length();
  if (length && *length % bytes != 0)
    throw Failure("The file's " + std::to_string(*length) + " bytes are not a whole number of " +
                  std::to_string(bytes) + "-byte records.");
}

void EtlReader::SeekItem(std::size_t, std::uint64_t offset) {
  CheckLength();
  dummyPassed_ = true;  // an item after the first: the dummy lies behind it
  stream_->Seek(offset);
}

std::optional<ContainerItem> EtlReader::Item(bool picture) {
  if (!lengthChecked_) CheckLength();
  const RecordLayout layout = LayoutOf(format_);
  record_.resize(layout.bytes);
  if (!dummyPassed_) {
    const std::size_t got = stream_->Read(record_);
    if (got == 0) return std::nullopt;
    if (got < record_.size())
      throw Failure("The file ends within its first record, a dummy (" + std::to_string(got) + " of " +
                    std::to_string(layout.bytes) + " bytes).");
    dummyPassed_ = true;
  }
  const std::size_t got = stream_->Read(record_);
  if (got == 0) return std::nullopt;
  if (got < record_.size())
    throw Failure("The file ends within this record (" + std::to_string(got) + " of " +
                  std::to_string(layout.bytes) + " bytes).");
  if (!picture) return ContainerSample{};
  const std::size_t rowBytes = static_cast<std::size_t>(layout.width * layout.bitsPerPixel / 8);
  levels_.resize(static_cast<std::size_t>(layout.width * layout.height));
  for (int y = 0; y < layout.height; ++y) {
    const std::uint8_t* row = record_.data() + layout.pictureAt + y * rowBytes;
    for (int x = 0; x < layout.width; ++x) levels_[y * layout.width + x] = Level(row, x, layout.bitsPerPixel);
  }
  ContainerSample sample;
  sample.labelCode = CodeInHex(std::span(&record_[2], 2));
  sample.label = codes_.Character(static_cast<std::uint16_t>(record_[2] << 8 | record_[3]));
  sample.picture = GreyLevels{layout.width, layout.height, levels_};
  return sample;
}

}  // namespace charcell
