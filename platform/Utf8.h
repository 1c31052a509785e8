#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace charcell {

// The length of the well-formed UTF-8 sequence that starts text at `at`, or 0
// when the byte there does not start one (a stray continuation byte, an
// overlong form, a surrogate, a value past U+10FFFF or a cut-off sequence).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// A Unicode scalar value as UTF-8; nothing for a surrogate or a value past
// U+10FFFF.
std::optional<std::string> Utf8OfCodePoint(std::uint32_t codePoint);

}  // namespace charcell
