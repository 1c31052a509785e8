// Any bytes as an IDX pictures file and its labels file: the first four
// bytes (big-endian) give the length of the labels file that follows them,
// 0 for none, the rest is the pictures file. Every sample must be the
// picture at its place in the file, its levels turned round, and the label
// at its place in the labels file.

#include "batch/containers/ByteStream.h"
#include "batch/containers/IdxReader.h"
#include "support/ContainerCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace charcell;
  if (size < 4) return 0;
  const std::size_t labelsSize = std::min<std::size_t>(
      size - 4, static_cast<std::size_t>(data[0]) << 24 | data[1] << 16 | data[2] << 8 | data[3]);
  const std::string labels(reinterpret_cast<const char*>(data) + 4, labelsSize);
  const std::string pictures(reinterpret_cast<const char*>(data) + 4 + labelsSize, size - 4 - labelsSize);
  IdxReader reader(MemoryStream(pictures), labelsSize ? MemoryStream(labels) : nullptr, "labels");
  const auto items = fuzz::ReadChecked(reader, pictures.size() + 1);

  for (const ContainerItem& item : items) {
    const auto* sample = std::get_if<ContainerSample>(&item);
    if (!sample) {
      FUZZ_EXPECT(&item == &items.back());  // nothing is passed over
      break;
    }
    const auto* header = reinterpret_cast<const std::uint8_t*>(pictures.data());
    const auto field = [&](int at) {
      return static_cast<std::size_t>(header[at]) << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    const GreyLevels& levels = fuzz::LevelsOf(sample->picture);
    const int width = levels.width;
    const int height = levels.height;
    FUZZ_EXPECT(field(12) == static_cast<std::size_t>(width) && field(8) == static_cast<std::size_t>(height));
    const std::size_t start = 16 + sample->index * width * height;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        FUZZ_EXPECT(fuzz::GreyAt(levels, x, y) == 255 - header[start + y * width + x]);
    if (labelsSize) {
      const std::string number = std::to_string(static_cast<unsigned char>(labels[8 + sample->index]));
      FUZZ_EXPECT(sample->labelCode == number && sample->label == number);
    } else {
      FUZZ_EXPECT(sample->labelCode.empty() && !sample->label);
    }
  }
  return 0;
}
