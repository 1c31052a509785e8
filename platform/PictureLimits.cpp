#include "platform/PictureLimits.h"

#include "platform/Failure.h"

#include <string>

namespace charcell {

Bitmap NewPicture(int width, int height) {
  Bitmap picture(width, height);
  if (picture.Empty()) {
    throw Failure("There is not enough memory for a picture of " + std::to_string(width) + " x " +
                  std::to_string(height) + " pixels.");
  }
  return picture;
}

}  // namespace charcell
