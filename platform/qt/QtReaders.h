#pragma once

#include "platform/QtGuiFunctions.h"

#include <string>
#include <vector>

namespace charcell {

// Decodes with Qt's image readers: of the given format, or of whatever format
// the content shows when the format is "". A picture whose announced size is
// beyond the pixel limit is not decoded.
QtDecoded DecodeWithQtReaders(const std::string& bytes, const char* format);

// The formats Qt's readers decode, lower case, without a dot.
std::vector<std::string> QtReaderFormatNames();

}  // namespace charcell
