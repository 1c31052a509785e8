#include "platform/JsonObject.h"

#include "platform/Utf8.h"

#include <cstdint>
#include <optional>

namespace charcell {
namespace {

// Deeper nesting than any label file or record has; it bounds the parser's stack.
constexpr int kMaxDepth = 64;

class Parser {
 public:
  Parser(std::string_view json, LoneSurrogates lone) : json_(json), lone_(lone) {}

  std::vector<JsonMember> Object() {
    Space();
    if (Peek() != '{') Fail("it is not a JSON object");
    std::vector<JsonMember> members;
    Parse(0, &members);
    Space();
    if (at_ != json_.size()) Fail("text follows the object");
    return members;
  }

 private:
  struct Value {
    JsonKind kind = JsonKind::Other;
    std::string text;
  };

  [[noreturn]] void Fail(const std::string& what) const { throw JsonSyntaxError(what, at_); }
  char Peek() const { return at_ < json_.size() ? json_[at_] : '\0'; }
  void Space() {
    while (at_ < json_.size() && (json_[at_] == ' ' || json_[at_] == '\t' || json_[at_] == '\n' || json_[at_] == '\r'))
      ++at_;
  }
  void Expect(char c) {
    if (Peek() != c) Fail(std::string("'") + c + "' was expected");
    ++at_;
  }

  // A value; the members of an object are kept in `members` when it is given.
  Value Parse(int depth, std::vector<JsonMember>* members = nullptr) {
    if (depth > kMaxDepth) Fail("it nests too deeply");
    Space();
    const char c = Peek();
    if (c == '"') return {JsonKind::String, String()};
    if (c == '-' || (c >= '0' && c <= '9')) return {JsonKind::Number, Number()};
    if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++at_;
      Space();
      if (Peek() == close) {
        ++at_;
        return {};
      }
      for (;;) {
        std::string name;
        if (c == '{') {
          Space();
          if (Peek() != '"') Fail("a name was expected");
          name = String();
          Space();
          Expect(':');
        }
        Value value = Parse(depth + 1);
        if (members) members->push_back({std::move(name), value.kind, std::move(value.text)});
        Space();
        if (Peek() == ',') {
          ++at_;
          continue;
        }
        Expect(close);
        return {};
      }
    }
    for (const std::string_view word : {"true", "false", "null"}) {
      if (json_.substr(at_, word.size()) == word) {
        at_ += word.size();
        return {word == "null" ? JsonKind::Null : JsonKind::Other, {}};
      }
    }
    Fail("a value was expected");
  }

  std::string Number() {
    const std::size_t start = at_;
    const auto digits = [&] {
      const std::size_t from = at_;
      while (Peek() >= '0' && Peek() <= '9') ++at_;
      if (at_ == from) Fail("a digit was expected");
    };
    if (Peek() == '-') ++at_;
    if (Peek() == '0') {
      ++at_;
    } else {
      digits();
    }
    if (Peek() == '.') {
      ++at_;
      digits();
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++at_;
      if (Peek() == '+' || Peek() == '-') ++at_;
      digits();
    }
    return std::string(json_.substr(start, at_ - start));
  }

  std::uint32_t Hex4() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i, ++at_) {
      const char c = Peek();
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) Fail("\\u needs four hexadecimal digits");
      value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
  }

  std::string String() {
    ++at_;  // the opening quote
    std::string text;
    for (;;) {
      if (at_ >= json_.size()) Fail("a string is not closed");
      const char c = json_[at_++];
      if (c == '"') return text;
      if (static_cast<unsigned char>(c) < 0x20) Fail("a control character stands in a string");
      if (c != '\\') {
        text += c;
        continue;
      }
      const char escaped = Peek();
      ++at_;
      switch (escaped) {
        case '"': case '\\': case '/': text += escaped; break;
        case 'b': text += '\b'; break;
        case 'f': text += '\f'; break;
        case 'n': text += '\n'; break;
        case 'r': text += '\r'; break;
        case 't': text += '\t'; break;
        case 'u': {
          std::uint32_t code = Hex4();
          // A character past U+FFFF comes as a pair of surrogates.
          if (code >= 0xD800 && code <= 0xDBFF && json_.substr(at_, 2) == "\\u") {
            const std::size_t back = at_;
            at_ += 2;
            const std::uint32_t low = Hex4();
            if (low >= 0xDC00 && low <= 0xDFFF) {
              code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            } else {
              at_ = back;
            }
          }
          if (lone_ == LoneSurrogates::AsBytes && code >= 0xDC80 && code <= 0xDCFF) {
            text += static_cast<char>(code - 0xDC00);
            break;
          }
          const std::optional<std::string> utf8 = Utf8OfCodePoint(code);
          if (!utf8) Fail("a \\u escape stands for half a surrogate pair");
          text += *utf8;
          break;
        }
        default:
          Fail("an unknown escape stands in a string");
      }
    }
  }

  std::string_view json_;
  LoneSurrogates lone_;
  std::size_t at_ = 0;
};

}  // namespace

std::vector<JsonMember> ReadJsonObject(std::string_view json, LoneSurrogates lone) {
  return Parser(json, lone).Object();
}

}  // namespace charcell
