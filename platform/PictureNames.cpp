#include "platform/PictureNames.h"

#include "platform/PictureFile.h"
#include "platform/QtGuiLibrary.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace charcell {
namespace {

std::string Lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::vector<std::string> KnownExtensions() {
  try {
    return QtGui().readerFormats();
  } catch (const std::exception&) {
    return {"gif", "jfif", "pbm", "pgm", "png", "ppm", "svg", "svgz", "tga", "tif", "tiff", "webp", "xbm", "xpm"};
  }
}


}  // namespace

bool QtReadsExtension(const std::string& extension) {
  if (extension.empty()) return false;
  // Asked once for the life of the program; a function's static is made once
  // even when several workers ask at the same moment.
  static const std::vector<std::string> known = KnownExtensions();
  return std::find(known.begin(), known.end(), Lowercase(extension)) != known.end();
}

bool LooksLikePictureName(const std::string& path) {
  return HasPictureKind(path) || QtReadsExtension(FileExtension(path));
}

}  // namespace charcell
