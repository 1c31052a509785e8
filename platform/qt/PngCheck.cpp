#include "platform/qt/PngCheck.h"

#include <array>
#include <cstdint>

namespace charcell {
namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);

std::uint32_t BigEndian(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The CRC-32 of PNG's chunks (ISO 3309, the polynomial reversed).
std::uint32_t Crc32(std::string_view bytes) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char byte : bytes) crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

}  // namespace

bool IsPng(std::string_view bytes) { return bytes.starts_with(kSignature); }

std::optional<std::string> PngDamage(std::string_view bytes) {
  std::size_t at = kSignature.size();
  while (at + 12 <= bytes.size()) {
    const std::uint32_t length = BigEndian(bytes, at);
    const std::string_view type = bytes.substr(at + 4, 4);
    if (length > bytes.size() - at - 12)
      return "the PNG chunk " + std::string(type) + " at byte " + std::to_string(at) + " passes the end of the file";
    if (Crc32(bytes.substr(at + 4, 4 + length)) != BigEndian(bytes, at + 8 + length))
      return "the PNG chunk " + std::string(type) + " at byte " + std::to_string(at) + " is damaged (CRC)";
    if (type == "IEND") return std::nullopt;
    at += 12 + length;
  }
  return std::string("the PNG file ends before its end chunk");
}

}  // namespace charcell
