#pragma once

#include "platform/Bitmap.h"
#include "platform/PixelRows.h"

#include <optional>
#include <string>
#include <string_view>

namespace charcell {

// Reads the bytes of a BMP file into a 24-bit picture: palette pictures of 1, 4
// and 8 bits, 16, 24 and 32-bit pictures, uncompressed or with bit-field masks,
// stored bottom-up or top-down, and 4 and 8-bit pictures compressed with the
// format's run-length codes (RLE4, RLE8), bottom-up only. A palette index past
// the colours the file gives reads as black, compressed or not. Nothing in the
// header or the runs is taken on trust; every fault gives
// "Bitmap image is not valid. (...)" with what was wrong in the brackets.
Bitmap DecodeBitmapFile(std::string_view bytes);

// The rows of a 24-bit uncompressed BMP file where the bytes hold them, for
// reading its pixels in place; they are the rows DecodeBitmapFile gives. Any
// other kind gives nothing; a file that is not valid fails as it does there.
std::optional<PixelRows> StoredRowsOfBitmapFile(std::string_view bytes);

// The picture as a 24-bit, bottom-up BMP file. The picture must not be empty.
std::string EncodeBitmapFile(const Bitmap& picture);

}  // namespace charcell
