#include "batch/BatchRecord.h"

#include "batch/RecordFields.h"
#include "platform/Utf8.h"

#include <charconv>
#include <span>
#include <string_view>
#include <type_traits>

namespace charcell {
namespace {

void AppendNumber(std::string& out, long long value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// The shortest digits that read back as the same float: a reader's float32
// of the text is the engine's value, and a resumed run's line compares equal.
void AppendReal(std::string& out, float value) {
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

constexpr char kHex[] = "0123456789abcdef";

// JSON string escaping. A byte that is not part of well-formed UTF-8 (a file
// name in another encoding) becomes the lone surrogate U+DC80..U+DCFF that
// Python's os.fsdecode gives it, so the line stays valid JSON and
// os.fsencode(record["path"]) gives back the name's bytes.
void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
    // Printable ASCII other than the quote and the backslash stands for
    // itself; a chain code is hundreds of such bytes, taken here in one go.
    std::size_t plain = i;
    while (plain < text.size() && text[plain] >= 0x20 && text[plain] < 0x7F && text[plain] != '"' &&
           text[plain] != '\\')
      ++plain;
    if (plain > i) {
      out.append(text.data() + i, plain - i);
      i = plain;
      continue;
    }
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      out += "\\udc";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
      ++i;
      continue;
    }
    if (length > 1) {
      out.append(text, i, length);
      i += length;
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kHex[byte >> 4];
          out += kHex[byte & 15];
        } else {
          out += c;
        }
    }
    ++i;
  }
  out += '"';
}

// The digits go straight into room made for the longest numbers, then the
// text is cut to what they took (the same shortest digits AppendNumber and
// AppendReal give): a record's arrays are most of its line, and
// growing the line a number and a comma at a time was most of writing it.
template <typename Number>
void AppendJsonArray(std::string& out, std::span<const Number> numbers) {
  constexpr std::size_t kLongest = std::is_same_v<Number, float> ? 16 : 12;  // "-1.17549435e-38", "-2147483648"
  const std::size_t start = out.size();
  out.resize(start + 2 + numbers.size() * (kLongest + 1));
  char* at = out.data() + start;
  char* const end = out.data() + out.size();
  *at++ = '[';
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i) *at++ = ',';
    at = std::to_chars(at, end, numbers[i]).ptr;
  }
  *at++ = ']';
  out.resize(static_cast<std::size_t>(at - out.data()));
}

void AppendJsonValue(std::string& out, const FieldValue& value) {
  if (std::holds_alternative<std::nullptr_t>(value)) {
    out += "null";
  } else if (const auto* number = std::get_if<long long>(&value)) {
    AppendNumber(out, *number);
  } else if (const auto* text = std::get_if<std::string_view>(&value)) {
    AppendJsonString(out, *text);
  } else if (const auto* reals = std::get_if<std::span<const float>>(&value)) {
    AppendJsonArray(out, *reals);
  } else {
    AppendJsonArray(out, std::get<std::span<const std::int32_t>>(value));
  }
}

// A JSON object's opening brace and, as its members, the fields that `which`
// picks and the record has.
template <typename Which>
void AppendJsonMembers(std::string& out, const BatchRecord& record, Which which) {
  out += '{';
  bool first = true;
  for (const RecordField& field : RecordFields()) {
    if (!which(field)) continue;
    const FieldValue value = ValueIn(field, record);
    if (std::holds_alternative<Missing>(value)) continue;
    if (!first) out += ',';
    first = false;
    out += '"';
    out += field.name;
    out += "\":";
    AppendJsonValue(out, value);
  }
}

// A CSV file is UTF-8 text, so a byte that is not part of well-formed UTF-8
// is written as \xNN; in text that names files, a backslash as \\ to keep
// that reversible: codecs.escape_decode(field.encode())[0] gives back the
// bytes.
std::string CsvText(std::string_view text, bool namesFiles) {
  std::string escaped;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      const auto byte = static_cast<unsigned char>(text[i++]);
      escaped += "\\x";
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 15];
    } else {
      if (namesFiles && text[i] == '\\') escaped += '\\';
      escaped.append(text, i, length);
      i += length;
    }
  }
  return escaped;
}

void AppendCsvField(std::string& out, std::string_view raw, bool namesFiles) {
  const std::string text = CsvText(raw, namesFiles);
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// The field's columns, each after a separator but the record's first; empty
// where the record has no value (a label that names no character is empty
// too: its code tells it). The chain code is one quoted field: "c" and then
// one digit a step ("c022", "c" for no step). The letter keeps every reader
// from taking the code for a number, which would drop its leading zeros or
// round a long one.
void AppendCsvColumns(std::string& out, const RecordField& field, const FieldValue& value, bool first) {
  if (field.kind == FieldKind::Counts || field.kind == FieldKind::Reals) {
    const auto* counts = std::get_if<std::span<const std::int32_t>>(&value);
    const auto* reals = std::get_if<std::span<const float>>(&value);
    for (std::size_t i = 0; i < field.length; ++i) {
      if (!first || i) out += ',';
      if (counts) AppendNumber(out, (*counts)[i]);
      if (reals) AppendReal(out, (*reals)[i]);
    }
    return;
  }
  if (!first) out += ',';
  if (const auto* number = std::get_if<long long>(&value)) {
    AppendNumber(out, *number);
  } else if (const auto* text = std::get_if<std::string_view>(&value)) {
    AppendCsvField(out, *text, field.csvNamesFiles);
  } else if (const auto* steps = std::get_if<std::span<const std::int32_t>>(&value)) {
    out += "\"c";
    for (const auto step : *steps) out += static_cast<char>('0' + step);
    out += '"';
  }
}

}  // namespace

std::string JsonLineStart(const std::string& path, std::optional<std::size_t> index) {
  BatchRecord named;
  named.path = path;
  named.source.index = index;
  std::string out;
  AppendJsonMembers(out, named, [](const RecordField& field) { return field.identifies; });
  return out;
}

std::string JsonLine(const BatchRecord& record) {
  std::string out;
  out.reserve(1024 + record.chainCode.size() * 2 + record.gradient.size() * 12);
  AppendJsonMembers(out, record, [](const RecordField&) { return true; });
  out += "}\n";
  return out;
}

std::string CsvHeader(AskedColumns asked) {
  std::string out;
  for (const RecordField* field : CsvFields()) {
    if (!InCsv(*field, asked)) continue;
    for (const std::string& column : CsvColumnNames(*field)) {
      if (!out.empty()) out += ',';
      out += column;
    }
  }
  out += "\r\n";
  return out;
}

std::string CsvRow(const BatchRecord& record, AskedColumns asked) {
  std::string out;
  out.reserve(1024 + record.chainCode.size() + record.gradient.size() * 12);
  bool first = true;
  for (const RecordField* field : CsvFields()) {
    if (!InCsv(*field, asked)) continue;
    AppendCsvColumns(out, *field, ValueIn(*field, record), first);
    first = false;
  }
  out += "\r\n";
  return out;
}

}  // namespace charcell
