#pragma once

#include "platform/Bitmap.h"

#include <string>
#include <string_view>

namespace charcell {

// Decodes a JPEG datastream into a 24-bit picture; greyscale pictures come out
// with the grey level in all three bytes. Decoder faults give "JPEG error #%d"
// with the decoder's message number; data that ends early gives the decoder's
// "Premature end of JPEG file". A picture beyond the pixel limit is refused
// before any pixel is decoded, one with more than kMaxJpegScans scans as soon
// as the scan after the last allowed one begins.
Bitmap DecodeJpeg(std::string_view bytes);

// The picture as a colour, baseline JPEG file at quality 90. The picture must
// not be empty.
std::string EncodeJpeg(const Bitmap& picture);

}  // namespace charcell
