#pragma once

#include <string>

namespace charcell {

// Converts UTF-8 text to the Big5 code page. A character without a Big5 form
// becomes "?", as does each byte of malformed UTF-8.
std::string ToBig5(const std::string& utf8);

}  // namespace charcell
