#include "batch/containers/TextDecoder.h"

#include "platform/Failure.h"

#include <iconv.h>

#include <cerrno>

namespace charcell {
namespace {

iconv_t Converter(void* converter) { return static_cast<iconv_t>(converter); }

}  // namespace

TextDecoder::TextDecoder(const char* encoding) {
  const iconv_t converter = ::iconv_open("UTF-8", encoding);
  if (converter == reinterpret_cast<iconv_t>(-1))
    throw Failure(std::string("The system cannot convert text from ") + encoding + ": " + SystemErrorText(errno));
  converter_ = converter;
}

TextDecoder::~TextDecoder() { ::iconv_close(Converter(converter_)); }

std::optional<std::string> TextDecoder::ToUtf8(std::string_view bytes) {
  // No encoding here takes more than four bytes of UTF-8 for a byte of input,
  // and the converter's state is set back first, whatever a failure left.
  std::string text(4 * bytes.size() + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char* out = text.data();
  std::size_t outLeft = text.size();
  ::iconv(Converter(converter_), nullptr, nullptr, nullptr, nullptr);
  if (::iconv(Converter(converter_), &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1))
    return std::nullopt;
  if (::iconv(Converter(converter_), nullptr, nullptr, &out, &outLeft) == static_cast<std::size_t>(-1))
    return std::nullopt;
  text.resize(text.size() - outLeft);
  return text;
}

}  // namespace charcell
