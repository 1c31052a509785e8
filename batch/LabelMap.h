#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace charcell {

// A label map names classes, so it is small; a file past this is no map (a
// device, a data set given in its place) and is refused before it fills memory.
inline constexpr std::size_t kMaxLabelMapBytes = 16 << 20;

// The names of IDX class numbers, one a line (ended by LF or CR LF), the
// first naming class 0; a UTF-8 byte-order mark at its start, as Notepad
// writes one, is no part of the first name. Throws UsageError naming the
// file: it cannot be read, names no class, or is larger than a map can be.
std::vector<std::string> ReadLabelMap(const std::string& file);

}  // namespace charcell
