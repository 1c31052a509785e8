#include "platform/PictureLimits.h"

#include "platform/Failure.h"

#include <new>
#include <string>

namespace charcell {

Failure PictureTooLarge(std::int64_t width, std::int64_t height) {
  const std::string side = std::to_string(kMaxSquareSide);
  return Failure("The picture is too large to open: " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels, more than the " + side + " x " + side + " a picture may have. Scale it down first.",
                 FailureKind::Refused);
}

Bitmap NewPicture(int width, int height) {
  try {
    Bitmap picture(width, height);
    if (!picture.Empty()) return picture;
  } catch (const std::bad_alloc&) {
  }
  throw Failure("There is not enough memory for a picture of " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels.");
}

}  // namespace charcell
