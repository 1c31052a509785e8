// Any bytes as a BMP file. What decodes must come back pixel for pixel from
// the 24-bit file the encoder writes of it, and that file must be written the
// same way again; what is refused must be refused with the reader's own
// message, which names what was wrong in brackets, or past the size limit
// with the one every format gives.

#include "platform/BitmapFile.h"
#include "support/DecodedOrRefused.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace charcell {
namespace {

bool RefusedAsItShouldBe(const std::string& message) {
  return (message.starts_with("Bitmap image is not valid. (") && message.ends_with(")")) ||
         message.starts_with("The picture is too large to open: ") ||
         message.starts_with("There is not enough memory for a picture of ");
}

}  // namespace
}  // namespace charcell

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace charcell;
  const std::optional<Bitmap> decoded = fuzz::DecodedOrRefused(data, size, DecodeBitmapFile, RefusedAsItShouldBe);
  if (!decoded) return 0;
  const Bitmap& picture = *decoded;

  const std::string file = EncodeBitmapFile(picture);
  const std::size_t stride = (static_cast<std::size_t>(picture.Width()) * 3 + 3) / 4 * 4;
  FUZZ_EXPECT(file.size() == 54 + stride * static_cast<std::size_t>(picture.Height()));
  const Bitmap again = DecodeBitmapFile(file);
  FUZZ_EXPECT(again == picture);
  FUZZ_EXPECT(EncodeBitmapFile(again) == file);
  return 0;
}
