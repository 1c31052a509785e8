#pragma once

#include "platform/Bitmap.h"

#include <string>
#include <string_view>

namespace charcell {

// Decodes a JPEG datastream into a 24-bit picture; greyscale pictures come out
// with the grey level in all three bytes. Decoder faults give "JPEG error #%d"
// with the decoder's message number. A picture over the pixel limit, or a
// progressive one of more than 500 scans, is refused with a message that says so.
Bitmap DecodeJpeg(std::string_view bytes);

// The picture as a colour, baseline JPEG file at quality 90. The picture must
// not be empty.
std::string EncodeJpeg(const Bitmap& picture);

}  // namespace charcell
