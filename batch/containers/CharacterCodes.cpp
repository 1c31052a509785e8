#include "batch/containers/CharacterCodes.h"

#include <string_view>

namespace charcell {

std::string CodeInHex(std::span<const std::uint8_t> bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (const std::uint8_t byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0xF];
  }
  return hex;
}

std::optional<std::string> GbkTags::Character(std::uint8_t first, std::uint8_t second) {
  if (second == 0x00 && first > 0x20 && first < 0x7F) return std::string(1, static_cast<char>(first));
  if (first < 0x81) return std::nullopt;  // not the first byte of a two-byte code
  const char tag[] = {static_cast<char>(first), static_cast<char>(second)};
  return gb18030_.ToUtf8(std::string_view(tag, 2));
}

std::optional<std::string> JisCodes::Character(std::uint16_t code) {
  const auto inRange = [](unsigned byte) { return byte >= 0x21 && byte <= 0x7E; };
  if (!inRange(code >> 8) || !inRange(code & 0xFF)) return std::nullopt;
  const char euc[] = {static_cast<char>((code >> 8) | 0x80), static_cast<char>((code & 0xFF) | 0x80)};
  return eucJp_.ToUtf8(std::string_view(euc, 2));
}

std::optional<std::string> Utf8OfCodePoint(std::uint32_t c) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return std::nullopt;
  std::string text;
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | c >> 6);
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | c >> 12);
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | c >> 18);
    text += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
  return text;
}

}  // namespace charcell
