// Any bytes as a file of the ETL character database: the first byte chooses
// the format (ETL8B, ETL9B, ETL8G, ETL9G), the rest is the file. A file of
// whole records gives a sample a record (after the dummy record of the 1-bit
// files), each the record at its place: its JIS code, and its picture's bits
// or densities, ink dark. Any other file gives one failure and no sample.

#include "batch/containers/ByteStream.h"
#include "batch/containers/EtlReader.h"
#include "support/ContainerCheck.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

namespace {

struct Format {
  charcell::ContainerFormat format;
  std::size_t recordBytes;
  std::size_t records;  // before the first sample
  std::size_t pictureAt;
  int bits;
};

constexpr std::array<Format, 4> kFormats = {{{charcell::ContainerFormat::Etl8B, 512, 1, 8, 1},
                                             {charcell::ContainerFormat::Etl9B, 576, 1, 8, 1},
                                             {charcell::ContainerFormat::Etl8G, 8199, 0, 60, 4},
                                             {charcell::ContainerFormat::Etl9G, 8199, 0, 64, 4}}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace charcell;
  if (size < 1) return 0;
  const Format& f = kFormats[data[0] % kFormats.size()];
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  EtlReader reader(MemoryStream(file), f.format);
  const auto items = fuzz::ReadChecked(reader, file.size() / f.recordBytes + 1);
  if (file.size() % f.recordBytes != 0) {
    FUZZ_EXPECT(items.size() == 1 && std::holds_alternative<FailedSample>(items.front()));
    return 0;
  }
  const std::size_t records = file.size() / f.recordBytes;
  FUZZ_EXPECT(items.size() == (records > f.records ? records - f.records : 0));

  for (const ContainerItem& item : items) {
    const auto* sample = std::get_if<ContainerSample>(&item);
    FUZZ_EXPECT(sample != nullptr);
    const auto* record = reinterpret_cast<const std::uint8_t*>(file.data()) + (f.records + sample->index) * f.recordBytes;
    FUZZ_EXPECT(sample->labelCode == fuzz::Hex(record[2], record[3]));
    const int width = f.bits == 1 ? 64 : 128;
    const int height = f.bits == 1 ? 63 : 127;
    const GreyLevels& levels = fuzz::LevelsOf(sample->picture);
    FUZZ_EXPECT(levels.width == width && levels.height == height);
    const std::uint8_t* picture = record + f.pictureAt;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const int bit = y * width + x;
        const int stored = f.bits == 1 ? picture[bit / 8] >> (7 - bit % 8) & 1 : picture[bit / 2] >> (bit % 2 ? 0 : 4) & 0xF;
        FUZZ_EXPECT(fuzz::GreyAt(levels, x, y) == (f.bits == 1 ? (stored ? 0 : 255) : 255 - 17 * stored));
      }
  }
  return 0;
}
