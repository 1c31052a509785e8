#pragma once

#include "platform/Bitmap.h"
#include "platform/Failure.h"
#include "platform/PictureLimits.h"
#include "support/Expect.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace charcell::fuzz {

// The fuzzer's bytes through a decoder: a picture within the readers' limits,
// or nothing when the decoder refused them with a message that `refused`
// accepts as one of its own.
template <typename Decode, typename Refused>
std::optional<Bitmap> DecodedOrRefused(const std::uint8_t* data, std::size_t size, Decode decode, Refused refused) {
  Bitmap picture;
  try {
    picture = decode(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const Failure& failure) {
    FUZZ_EXPECT(refused(std::string(failure.what())));
    return std::nullopt;
  }
  FUZZ_EXPECT(!picture.Empty() && WithinPictureLimit(picture.Width(), picture.Height()));
  return picture;
}

}  // namespace charcell::fuzz
