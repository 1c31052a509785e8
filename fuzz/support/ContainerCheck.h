#pragma once

#include "batch/Containers.h"
#include "batch/TextDecoder.h"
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
      FUZZ_EXPECT(!sample->picture.Empty() &&
                  WithinPictureLimit(sample->picture.Width(), sample->picture.Height()));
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

// The grey level of a pixel whose three bytes must be equal.
inline std::uint8_t GreyAt(const Bitmap& picture, int x, int y) {
  const std::uint8_t* p = picture.ScanLine(y) + 3 * x;
  FUZZ_EXPECT(p[0] == p[1] && p[1] == p[2]);
  return p[0];
}

inline std::string Hex(std::uint8_t a, std::uint8_t b) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[a >> 4], kDigits[a & 0xF], kDigits[b >> 4], kDigits[b & 0xF]};
}

}  // namespace charcell::fuzz
