/*
 * Turns the label codes stored in sample files into hexadecimal text and UTF-8 characters,
 * checking a code's range before its bytes go to a text decoder.
 */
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
  // The ASCII case has to come first, as the next test turns away every first byte below 0x81.
  if (second == 0x00 && first > 0x20 && first < 0x7F) return std::string(1, static_cast<char>(first));
  if (first < 0x81) return std::nullopt;  // not the first byte of a two-byte code
  const char tag[] = {static_cast<char>(first), static_cast<char>(second)};
  return gb18030_.ToUtf8(std::string_view(tag, 2));
}

std::optional<std::string> JisCodes::Character(std::uint16_t code) {
  const auto inRange = [](unsigned byte) { return byte >= 0x21 && byte <= 0x7E; };
  if (!inRange(code >> 8) || !inRange(code & 0xFF)) return std::nullopt;
  // Setting the high bit of both bytes gives the EUC-JP form: 0x3021 becomes B0 A1.
  const char euc[] = {static_cast<char>((code >> 8) | 0x80), static_cast<char>((code & 0xFF) | 0x80)};
  return eucJp_.ToUtf8(std::string_view(euc, 2));
}

}  // namespace charcell
