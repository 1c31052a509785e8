#pragma once

#include "platform/Bitmap.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace charcell {

// Decodes a JPEG datastream into a 24-bit picture; greyscale pictures come out
// with the grey level in all three bytes. Decoder faults give "JPEG error #%d"
// with the decoder's message number; data that ends early gives the decoder's
// "Premature end of JPEG file". A picture beyond the pixel limit is refused
// before any pixel is decoded, one with more than kMaxJpegScans scans as soon
// as the scan after the last allowed one begins.
Bitmap DecodeJpeg(std::string_view bytes);

// Which rows of a picture of the given height a reader needs, by row.
using RowsWanted = std::function<std::vector<bool>(int height)>;

// The same, decoding only the rows wanted; the others hold nothing
// meaningful. The rows decoded are those DecodeJpeg gives, byte for byte, and
// the faults are its faults: the rows passed over are still read from the
// file, only not turned into pixels.
Bitmap DecodeJpegRows(std::string_view bytes, const RowsWanted& rowsWanted);

// The picture as a colour, baseline JPEG file at quality 90. The picture must
// not be empty.
std::string EncodeJpeg(const Bitmap& picture);

}  // namespace charcell
