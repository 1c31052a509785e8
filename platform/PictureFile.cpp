#include "platform/PictureFile.h"

#include "platform/BitmapFile.h"
#include "platform/Failure.h"
#include "platform/FileWriter.h"
#include "platform/JpegCodec.h"
#include "platform/OpenedFile.h"
#include "platform/PictureLimits.h"
#include "platform/PictureNames.h"
#include "platform/QtGuiLibrary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace charcell {
namespace {

// More than any picture within the pixel limit needs; a larger file is not
// read into memory at all.
constexpr std::size_t kMaxFileBytes = std::size_t{256} << 20;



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

Failure TooLargeFile(const std::string& path) {
  return Failure("The file " + path + " is too large to be opened as a picture.", FailureKind::Refused, path);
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
  const OpenedFile file(path);
  const struct stat& status = file.Status();
  if (static_cast<std::uint64_t>(status.st_size) > kMaxFileBytes) throw TooLargeFile(path);
  // Room for the size the file had, and a byte more to see its end in the
  // same read; a file that grows meanwhile takes more rounds.
  std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
  std::size_t size = 0;
  for (;;) {
    if (size == bytes.size()) {
      if (size > kMaxFileBytes) throw TooLargeFile(path);
      bytes.resize(std::min(2 * size, kMaxFileBytes + 1));
    }
    const ssize_t got = ::read(file.Descriptor(), bytes.data() + size, bytes.size() - size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw CannotOpenFile(path, errno);
    if (got == 0) break;
    size += static_cast<std::size_t>(got);
  }
  if (size > kMaxFileBytes) throw TooLargeFile(path);
  bytes.resize(size);
  return bytes;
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
