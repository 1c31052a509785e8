#pragma once

#include "platform/Bitmap.h"

#include <string>

namespace charcell {

// The kinds of picture file told apart by their extension.
enum class PictureKind { Bitmap, Jpeg, Icon, Metafile };

// The whole content of a file. A missing file, a folder or a file that cannot
// be read gives "Cannot open file %s" with the path.
std::string ReadFileBytes(const std::string& path);

// The kind the file name's extension names, compared without regard to case:
// bmp, jpg, jpeg, ico, emf, wmf. Any other gives
// "Unknown picture file extension (.%s)" with the extension without its dot.
PictureKind PictureKindOf(const std::string& path);

// The extension of the file name (of its last part), without its dot; empty
// when there is none.
std::string FileExtension(const std::string& path);

// True when the file name's extension names one of the kinds above.
bool HasPictureKind(const std::string& path);

// Reads the file as a picture of the given kind, converted to 24 bits per pixel.
// Metafiles cannot be drawn here and are refused with a message that says so.
Bitmap LoadPicture(const std::string& path, PictureKind kind);

// The same for a picture file's content already in memory (a member of an
// archive, say), with the same limits and failures.
Bitmap DecodePicture(const std::string& bytes, PictureKind kind);

// Reads a picture of any format Qt's image readers know by its content (PNG,
// GIF, TIFF, ...), converted to 24 bits per pixel; JPEG content is decoded as
// DecodeJpeg does, with its limits and failures. A file no reader takes gives
// "Unknown picture file extension (.%s)".
Bitmap LoadPictureOfAnyFormat(const std::string& path);

// The same for a file's content in memory; `name` stands for the path in the
// failures' messages.
Bitmap DecodePictureOfAnyFormat(const std::string& bytes, const std::string& name);

// Writes the picture, whole or not at all; "Cannot create file %s" on failure.
void SaveBitmapPicture(const std::string& path, const Bitmap& picture);
void SaveJpegPicture(const std::string& path, const Bitmap& picture);

}  // namespace charcell
