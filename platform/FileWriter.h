#pragma once

#include <filesystem>
#include <string_view>

namespace charcell {

// Writes the bytes to a temporary file beside the target and renames it over
// the target, so the target is either replaced whole or left as it was.
// Throws "Cannot create file %s" with the path as given.
void WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

// Removes the temporary files that writes killed before their rename left in
// the folder; none of them is ever a result.
void RemoveUnfinishedWrites(const std::filesystem::path& folder);

}  // namespace charcell
