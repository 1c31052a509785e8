#include "platform/PictureFile.h"

#include "platform/BitmapFile.h"
#include "platform/Failure.h"
#include "platform/FileBuffer.h"
#include "platform/FileWriter.h"
#include "platform/JpegCodec.h"
#include "platform/OpenedFile.h"
#include "platform/PictureLimits.h"
#include "platform/PictureNames.h"
#include "platform/QtGuiLibrary.h"

#include <cctype>
#include <optional>
#include <string>
#include <utility>

namespace charcell {
namespace {

std::string Lowercase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::optional<PictureKind> KindOfExtension(const std::string& extension) {
  const std::string lower = Lowercase(extension);
  if (lower == "bmp") return PictureKind::Bitmap;
  if (lower == "jpg" || lower == "jpeg") return PictureKind::Jpeg;
  if (lower == "ico") return PictureKind::Icon;
  if (lower == "emf" || lower == "wmf") return PictureKind::Metafile;
  return std::nullopt;
}

Failure UnknownExtension(const std::string& path) {
  return Failure("Unknown picture file extension (." + FileExtension(path) + ")", FailureKind::NotAPicture);
}

// A name that Qt's readers know, holding something none of them takes.
Failure NotAPicture(const std::string& path) {
  return Failure("The file " + path + " is not a picture: no reader takes its content", FailureKind::NotAPicture,
                 path);
}


// Decodes with Qt's image readers: of the given format, or of whatever format
// the content shows when none is given. cannotRead is the failure when no
// reader takes the bytes, notValid when the reader fails on them.
Bitmap DecodeWithQt(const std::string& bytes, const char* format, const Failure& cannotRead,
                    const Failure& notValid) {
  QtDecoded decoded = QtGui().decode(bytes, format);
  switch (decoded.outcome) {
    case QtDecoding::Decoded:
      return std::move(decoded.picture);
    case QtDecoding::NoReader:
      throw cannotRead;
    case QtDecoding::TooLarge:
      throw PictureTooLarge(decoded.width, decoded.height);
    case QtDecoding::NotValid:
      if (!decoded.reason.empty())
        throw Failure(ErrorBoxText(notValid.what()) + " (" + decoded.reason + ")", notValid.Kind(), notValid.Path());
      break;
  }
  throw notValid;
}

}  // namespace

std::string ReadFileBytes(const std::string& path) {
  FileBuffer buffer;
  return std::string(ReadFileInto(path, buffer));
}

std::string FileExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot + 1);
}

PictureKind PictureKindOf(const std::string& path) {
  const std::optional<PictureKind> kind = KindOfExtension(FileExtension(path));
  if (!kind) throw UnknownExtension(path);
  return *kind;
}

bool HasPictureKind(const std::string& path) {
  return KindOfExtension(FileExtension(path)).has_value();
}

Bitmap LoadPicture(const std::string& path, PictureKind kind) {
  // A metafile is refused before its file is even looked for.
  if (kind == PictureKind::Metafile) return DecodePicture({}, kind);
  return DecodePicture(ReadFileBytes(path), kind);
}

Bitmap DecodePicture(const std::string& bytes, PictureKind kind) {
  switch (kind) {
    case PictureKind::Bitmap:
      return DecodeBitmapFile(bytes);
    case PictureKind::Jpeg:
      return DecodeJpeg(bytes);
    case PictureKind::Icon:
      return DecodeWithQt(bytes, "ico", Failure("Icon image is not valid", FailureKind::Refused),
                          Failure("Icon image is not valid", FailureKind::Refused));
    case PictureKind::Metafile:
      break;
  }
  throw Failure("Metafile pictures (.emf, .wmf) cannot be shown by this program.", FailureKind::NotAPicture);
}

Bitmap LoadPictureOfAnyFormat(const std::string& path) {
  return DecodePictureOfAnyFormat(ReadFileBytes(path), path);
}

Bitmap DecodePictureOfAnyFormat(const std::string& bytes, const std::string& name) {
  // JPEG content goes to the program's own decoder whatever the file is
  // called, so that its limits and its refusal of data cut short hold.
  if (bytes.rfind("\xFF\xD8", 0) == 0) return DecodeJpeg(bytes);
  return DecodeWithQt(bytes, "", QtReadsExtension(FileExtension(name)) ? NotAPicture(name) : UnknownExtension(name),
                      Failure("The picture in " + name + " cannot be read.", FailureKind::Refused, name));
}

void SaveBitmapPicture(const std::string& path, const Bitmap& picture) {
  WriteFileAtomically(path, EncodeBitmapFile(picture));
}

void SaveJpegPicture(const std::string& path, const Bitmap& picture) {
  WriteFileAtomically(path, EncodeJpeg(picture));
}

}  // namespace charcell
