#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace charcell {

// Text in one of the encodings the C library converts (iconv) as UTF-8: its
// tables, not ours, decide what a code means. One decoder is for one thread.
class TextDecoder {
 public:
  // Throws a Failure when the system has no converter for the encoding.
  explicit TextDecoder(const char* encoding);
  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  // The text as UTF-8, or nothing when the bytes are not well-formed text of
  // the encoding (a code it does not assign, a sequence cut short). Decoding
  // from "UTF-8" checks that the text is well-formed UTF-8.
  std::optional<std::string> ToUtf8(std::string_view bytes);

 private:
  void* converter_;
};

}  // namespace charcell
