// Any bytes as a GNT file. Up to the first failure the samples must be the
// file itself: each sample's size field, tag, width, height and grey levels,
// one after another, are the bytes read; a file without failures is used up
// to its last byte. The first sample's grey levels, on the road of their
// own, give the record of the 24-bit picture they stand for.

#include "batch/containers/ByteStream.h"
#include "batch/containers/GntReader.h"
#include "road/CharacterRoad.h"
#include "support/ContainerCheck.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace charcell;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  GntReader reader(MemoryStream(bytes));
  const auto items = fuzz::ReadChecked(reader, size / 10 + 1);

  std::size_t at = 0;
  bool failed = false;
  for (const ContainerItem& item : items) {
    const auto* sample = std::get_if<ContainerSample>(&item);
    if (!sample) {
      failed = true;
      break;
    }
    const GreyLevels& levels = fuzz::LevelsOf(sample->picture);
    const int width = levels.width;
    const int height = levels.height;
    const std::size_t length = 10 + static_cast<std::size_t>(width) * height;
    FUZZ_EXPECT(at + length <= size);
    const auto* p = data + at;
    FUZZ_EXPECT((p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::size_t>(p[3]) << 24) == length);
    FUZZ_EXPECT(sample->labelCode == fuzz::Hex(p[4], p[5]));
    FUZZ_EXPECT((p[6] | p[7] << 8) == width && (p[8] | p[9] << 8) == height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) FUZZ_EXPECT(fuzz::GreyAt(levels, x, y) == p[10 + y * width + x]);
    if (at == 0) {
      const PictureStep usual[] = {{PictureCommand::Normalise, {}}, {PictureCommand::Binarise, std::nullopt}};
      const auto ws = Workspace::Create();
      FUZZ_EXPECT(MeasureCharacter(*ws, levels, "", usual) == MeasureCharacter(*ws, BitmapOfGreyLevels(levels), "", usual));
    }
    at += length;
  }
  FUZZ_EXPECT(failed || at == size);
  return 0;
}
