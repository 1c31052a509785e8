#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace charcell {

enum class JsonKind { String, Number, Null, Other };  // Other: true, false, an array, an object

// A member of a JSON object.
struct JsonMember {
  std::string name;  // escapes decoded
  JsonKind kind;
  std::string text;  // a string's characters (escapes decoded) or a number as written; empty for the others
};

// What a \u escape of a lone surrogate stands for. The records write a byte
// of a file name that is not UTF-8 as U+DC80..U+DCFF (as Python's
// os.fsdecode gives it); read back, it is that byte again.
enum class LoneSurrogates { Refused, AsBytes };

// Where and why a text is not the JSON expected.
class JsonSyntaxError : public std::runtime_error {
 public:
  JsonSyntaxError(const std::string& what, std::size_t at) : std::runtime_error(what), at(at) {}
  const std::size_t at;  // the byte it was found at
};

// The members of the top-level object of a JSON text, in their order, each
// read whole however deep its value nests (up to a depth that bounds the
// stack); only the text of a string or number is kept. The text must already
// be known to be UTF-8. Throws JsonSyntaxError when it is not one JSON
// object, or holds a string no UTF-8 can give.
std::vector<JsonMember> ReadJsonObject(std::string_view json, LoneSurrogates lone = LoneSurrogates::Refused);

}  // namespace charcell
