#pragma once

#include "batch/containers/Containers.h"
#include "batch/containers/TextDecoder.h"
#include "platform/GreyLevels.h"
#include "platform/PictureLimits.h"
#include "support/Expect.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace charcell::fuzz {

// Every item of a container, checked for what every reader promises: items
// numbered from 0 in order, no more than `maxItems` (what the bytes could
// hold at the fewest bytes a sample), a picture within the readers' limits
// and a well-formed UTF-8 label for each sample, a reason for each failure,
// and nothing more once the reader has ended.
inline std::vector<ContainerItem> ReadChecked(ContainerReader& reader, std::size_t maxItems) {
  static TextDecoder utf8("UTF-8");
  std::vector<ContainerItem> items;
  while (std::optional<ContainerItem> item = reader.Next()) {
    FUZZ_EXPECT(items.size() < maxItems);
    if (const auto* sample = std::get_if<ContainerSample>(&*item)) {
      FUZZ_EXPECT(sample->index == items.size());
      const PictureSize size = SizeOf(sample->picture);
      FUZZ_EXPECT(WithinPictureLimit(size.width, size.height));
      FUZZ_EXPECT(!sample->label || utf8.ToUtf8(*sample->label) == sample->label);
    } else {
      const auto& failed = std::get<FailedSample>(*item);
      FUZZ_EXPECT(failed.index == items.size() && !failed.reason.empty());
    }
    items.push_back(std::move(*item));
  }
  FUZZ_EXPECT(!reader.Next());
  return items;
}

// The grey levels a GNT, IDX or ETL sample must be given as, a level a pixel.
inline const GreyLevels& LevelsOf(const HeldPicture& picture) {
  const auto* grey = std::get_if<GreyLevels>(&picture);
  FUZZ_EXPECT(grey != nullptr);
  FUZZ_EXPECT(grey->levels.size() == static_cast<std::size_t>(grey->width) * static_cast<std::size_t>(grey->height));
  return *grey;
}

inline std::uint8_t GreyAt(const GreyLevels& grey, int x, int y) { return grey.Row(y)[x]; }

inline std::string Hex(std::uint8_t a, std::uint8_t b) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[a >> 4], kDigits[a & 0xF], kDigits[b >> 4], kDigits[b & 0xF]};
}

}  // namespace charcell::fuzz
