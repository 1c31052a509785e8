#pragma once

#include <filesystem>
#include <string>

namespace charcell {

// The folder below the output folder that holds one picture's feature files,
// derived from the picture's path alone, so that parts of one list measured
// on different machines agree: the path as given or found, lexically
// normalised, with its extension kept (a/x.bmp and a/x.jpg stay apart); an
// absolute path's root becomes a first folder "%2F" (/data/x.bmp gives
// %2F/data/x.bmp). A ".." that normalising leaves at the front becomes
// "%2E%2E", and a "%" in a name "%25", so no folder lies outside the output
// folder and no two paths meet.
std::filesystem::path FeatureFolderFor(const std::string& picturePath);

}  // namespace charcell
