#pragma once

#include "batch/containers/TextDecoder.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace charcell {

// The code of a label as stored, in upper-case hexadecimal, a byte at a
// time in file order: "B0A1" for the GBK tag B0 A1.
std::string CodeInHex(std::span<const std::uint8_t> bytes);

// The characters GNT tags name. A tag is GBK: two bytes, the first 0x81 or
// above, or a printable ASCII character followed by 0x00. It is read as
// GB18030, which holds every GBK code and maps each to the character GBK
// means by it; GB2312 would lose the 20,000-odd codes beyond it (0x86AA is
// 啰). Nothing when the tag names no character.
class GbkTags {
 public:
  GbkTags() : gb18030_("GB18030") {}
  std::optional<std::string> Character(std::uint8_t first, std::uint8_t second);

 private:
  TextDecoder gb18030_;
};

// The characters of JIS X 0208 codes as the ETL files store them, row and
// cell each 0x21 to 0x7E ("3021" is 亜), read through EUC-JP (the code plus
// 0x8080). Nothing for a code outside the set.
class JisCodes {
 public:
  JisCodes() : eucJp_("EUC-JP") {}
  std::optional<std::string> Character(std::uint16_t code);

 private:
  TextDecoder eucJp_;
};

}  // namespace charcell
