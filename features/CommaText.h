#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace charcell {

// Each number in decimal directly followed by ",", the last one included.
inline std::string CommaText(std::span<const std::int32_t> numbers) {
  std::string text;
  text.reserve(numbers.size() * 4);
  for (const std::int32_t n : numbers) {
    text += std::to_string(n);
    text += ',';
  }
  return text;
}

}  // namespace charcell
