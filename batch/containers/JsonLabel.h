#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace charcell {

// The label of a JSON label file, `{"label": ...}`: the member "label" of
// the top-level object, a string (escapes decoded) or a number (as written).
// Nothing when there is no such member or it is null, as in a file of other
// facts about the sample. The text must already be known to be UTF-8. Throws
// a Failure that says what is wrong when it is not a JSON object, or its
// label is of another kind.
std::optional<std::string> JsonLabel(std::string_view json);

}  // namespace charcell
