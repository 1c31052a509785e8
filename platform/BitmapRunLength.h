#pragma once

#include <string>
#include <string_view>

namespace charcell {

// Expands the run-length coded pixels of a 4-bit (RLE4) or 8-bit (RLE8) bitmap
// into one palette index a byte, `width` bytes a line, the lines in the order
// the file stores them: the bottom line first. Pixels that no code reaches,
// because a delta jumped over them or an end of line came early, keep index 0.
//
// The codes are never trusted to stay inside the picture: a run or a delta
// that passes the end of a line or the last line, or data that ends before the
// end-of-bitmap code, gives "Bitmap image is not valid. (...)" naming the fault
// and the line, counted from 0 as stored.
std::string ExpandRunLengthPixels(std::string_view data, int bitsPerPixel, int width, int height);

}  // namespace charcell
