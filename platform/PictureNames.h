#pragma once

#include <string>

namespace charcell {

// Whether Qt's image readers know the extension (lower case or not, without
// its dot). Asked only for names of none of the program's own kinds, since
// asking loads Qt GUI and every image plugin. When Qt GUI's part cannot be
// loaded, the extensions its readers usually know stand in, so that such
// pictures are still found and then fail with the reason, rather than
// silently passed over.
bool QtReadsExtension(const std::string& extension);

// Whether a file name looks like a picture: the window's own kinds
// (metafiles too, which are then reported as failed) and what Qt's image
// readers decode. Safe to call from several threads.
bool LooksLikePictureName(const std::string& path);

}  // namespace charcell
