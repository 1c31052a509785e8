// Any bytes as a JPEG file. What decodes must encode again, and the file the
// encoder writes must decode to a picture of the same size; what is refused
// must be refused with one of the reader's own messages.

#include "platform/JpegCodec.h"
#include "platform/PictureLimits.h"
#include "support/DecodedOrRefused.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace charcell {
namespace {

// "JPEG error #", the decoder's message number, ": " and the decoder's text.
bool IsDecoderFault(const std::string& message) {
  constexpr std::string_view prefix = "JPEG error #";
  const std::size_t colon = message.find(": ", prefix.size());
  return message.starts_with(prefix) && colon != std::string::npos && colon > prefix.size() &&
         colon + 2 < message.size() &&
         std::all_of(message.begin() + prefix.size(), message.begin() + static_cast<std::ptrdiff_t>(colon),
                     [](char c) { return c >= '0' && c <= '9'; });
}

bool RefusedAsItShouldBe(const std::string& message) {
  return IsDecoderFault(message) || message == "Premature end of JPEG file" ||
         message == "The JPEG picture has too many scans to open (more than " + std::to_string(kMaxJpegScans) + ")." ||
         message.starts_with("The picture is too large to open: ") ||
         message.starts_with("There is not enough memory for a picture of ");
}

}  // namespace
}  // namespace charcell

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace charcell;
  const std::optional<Bitmap> decoded = fuzz::DecodedOrRefused(data, size, DecodeJpeg, RefusedAsItShouldBe);
  if (!decoded) return 0;
  const Bitmap& picture = *decoded;

  const std::string file = EncodeJpeg(picture);
  const Bitmap again = DecodeJpeg(file);
  FUZZ_EXPECT(again.Width() == picture.Width() && again.Height() == picture.Height());
  FUZZ_EXPECT(EncodeJpeg(picture) == file);
  return 0;
}
