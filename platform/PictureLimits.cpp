#include "platform/PictureLimits.h"

#include "platform/Failure.h"

#include <new>
#include <string>

namespace charcell {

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
