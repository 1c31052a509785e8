#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace charcell {

// The known word a mistyped one most likely meant: the nearest by edit
// distance (a letter added, left out or changed, or two neighbours swapped,
// letters compared without regard to case), when it is near enough for the
// word's length; the first such in `known` on a tie. Nothing when none is.
std::optional<std::string> NearestWord(std::string_view given, std::span<const std::string> known);

// " (did you mean WORD?)" for the nearest known word, or an empty text: what a
// usage error adds after the word it refuses.
std::string DidYouMean(std::string_view given, std::span<const std::string> known);

}  // namespace charcell
