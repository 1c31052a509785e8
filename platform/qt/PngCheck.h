#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace charcell {

// Why PNG bytes cannot be read whole: a chunk that passes the end of the
// data, a chunk whose checksum disagrees, no end chunk; or nothing when they
// hold a whole PNG file. Asked before Qt's reader runs, since libpng prints
// its own errors on standard error, where the program's messages belong, and
// the record of the picture should carry the reason instead.
std::optional<std::string> PngDamage(std::string_view bytes);

// Whether the bytes start with PNG's signature.
bool IsPng(std::string_view bytes);

}  // namespace charcell
