// Any bytes as a tar shard. The reader must give at most a sample for each
// 512-byte block; a sample's picture must be one the decoders could give
// (within the limits), its label well-formed UTF-8, and a class number's
// code the label itself. A reading whose last item is a sample (or that
// gives none) met the two empty blocks that end an archive: no cut archive
// reads as whole.

#include "batch/containers/ByteStream.h"
#include "batch/containers/TarReader.h"
#include "support/ContainerCheck.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace charcell;
  TarReader reader(MemoryStream(std::string(reinterpret_cast<const char*>(data), size)));
  const auto items = fuzz::ReadChecked(reader, size / 512 + 1);
  if (items.empty() || std::holds_alternative<ContainerSample>(items.back())) {
    bool ended = false;
    for (std::size_t at = 0; at + 1024 <= size && !ended; at += 512)
      ended = std::all_of(data + at, data + at + 1024, [](std::uint8_t b) { return b == 0; });
    FUZZ_EXPECT(ended);
  }
  for (const ContainerItem& item : items) {
    if (const auto* sample = std::get_if<ContainerSample>(&item)) {
      if (!sample->labelCode.empty()) {
        FUZZ_EXPECT(sample->label == sample->labelCode);
        FUZZ_EXPECT(std::all_of(sample->labelCode.begin(), sample->labelCode.end(),
                                [](char c) { return c >= '0' && c <= '9'; }));
      }
    }
  }
  return 0;
}
