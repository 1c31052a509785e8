#include "batch/containers/JsonLabel.h"

#include "batch/containers/CharacterCodes.h"
#include "platform/Failure.h"

#include <cstdint>

namespace charcell {
namespace {

// Deeper nesting than any label file has; it bounds the parser's stack.
constexpr int kMaxDepth = 64;

enum class Kind { String, Number, Null, Other };

struct Value {
  Kind kind = Kind::Other;
  std::string text;  // a string's characters or a number as written
};

class Parser {
 public:
  explicit Parser(std::string_view json) : json_(json) {}

  std::optional<std::string> Label() {
    Space();
    if (Peek() != '{') Fail("it is not a JSON object");
    std::optional<Value> label;
    Parse(0, &label);
    Space();
    if (at_ != json_.size()) Fail("text follows the object");
    if (!label || label->kind == Kind::Null) return std::nullopt;
    if (label->kind == Kind::Other) throw Failure("The label is neither text nor a number.");
    return label->text;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw Failure("The label file is not valid JSON: " + what + " (at byte " + std::to_string(at_) + ").");
  }
  char Peek() const { return at_ < json_.size() ? json_[at_] : '\0'; }
  void Space() {
    while (at_ < json_.size() && (json_[at_] == ' ' || json_[at_] == '\t' || json_[at_] == '\n' || json_[at_] == '\r'))
      ++at_;
  }
  void Expect(char c) {
    if (Peek() != c) Fail(std::string("'") + c + "' was expected");
    ++at_;
  }

  // A value; the members of an object are looked through for "label" when
  // `label` is given.
  Value Parse(int depth, std::optional<Value>* label = nullptr) {
    if (depth > kMaxDepth) Fail("it nests too deeply");
    Space();
    const char c = Peek();
    if (c == '"') return {Kind::String, String()};
    if (c == '-' || (c >= '0' && c <= '9')) return {Kind::Number, Number()};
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
        if (label && name == "label") *label = std::move(value);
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
        return {word == "null" ? Kind::Null : Kind::Other, {}};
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
  std::size_t at_ = 0;
};

}  // namespace

std::optional<std::string> JsonLabel(std::string_view json) { return Parser(json).Label(); }

}  // namespace charcell
