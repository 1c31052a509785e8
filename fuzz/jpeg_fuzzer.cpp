// Any bytes as a JPEG file. What decodes must encode again, and the file the
// encoder writes must decode to a picture of the same size.

#include "platform/Failure.h"
#include "platform/JpegCodec.h"
#include "platform/PictureLimits.h"
#include "support/Expect.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace charcell {
namespace {

bool RefusedAsItShouldBe(const std::string& message) {
  return message.starts_with("JPEG error #") || message.starts_with("The JPEG picture ") ||
         message.starts_with("There is not enough memory");
}

}  // namespace
}  // namespace charcell

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace charcell;
  Bitmap picture;
  try {
    picture = DecodeJpeg(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const Failure& failure) {
    FUZZ_EXPECT(RefusedAsItShouldBe(failure.what()));
    return 0;
  }
  FUZZ_EXPECT(!picture.Empty() && WithinPictureLimit(picture.Width(), picture.Height()));

  const std::string file = EncodeJpeg(picture);
  const Bitmap again = DecodeJpeg(file);
  FUZZ_EXPECT(again.Width() == picture.Width() && again.Height() == picture.Height());
  FUZZ_EXPECT(EncodeJpeg(picture) == file);
  return 0;
}
