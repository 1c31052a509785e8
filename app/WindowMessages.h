#pragma once

#include <string>

namespace charcell {

// The error box's text for a failure's message, in the window's language:
// the messages of this program's own making in Traditional Chinese, while
// the platform's ("Cannot open file %s", "Bitmap image is not valid", "JPEG
// error #%d" and their kin) and any message not in the table keep their
// words and get the full stop the error box adds.
std::string WindowErrorText(const std::string& message);

}  // namespace charcell
