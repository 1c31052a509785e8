#include "batch/BatchRecord.h"

#include "platform/Utf8.h"

#include <charconv>

namespace charcell {
namespace {

void AppendNumber(std::string& out, long long value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

constexpr char kHex[] = "0123456789abcdef";

// JSON string escaping. A byte that is not part of well-formed UTF-8 (a file
// name in another encoding) becomes the lone surrogate U+DC80..U+DCFF that
// Python's os.fsdecode gives it, so the line stays valid JSON and
// os.fsencode(record["path"]) gives back the name's bytes.
void AppendJsonString(std::string& out, const std::string& text) {
  out += '"';
  for (std::size_t i = 0; i < text.size();) {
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

template <typename Numbers>
void AppendJsonArray(std::string& out, const Numbers& numbers) {
  out += '[';
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i) out += ',';
    AppendNumber(out, numbers[i]);
  }
  out += ']';
}

// Each number as a field of its own, after a separator.
template <typename Numbers>
void AppendCsvNumbers(std::string& out, const Numbers& numbers) {
  for (const auto number : numbers) {
    out += ',';
    AppendNumber(out, number);
  }
}

// A CSV file is UTF-8 text, so a byte that is not part of well-formed UTF-8
// is written as \xNN, and a backslash as \\ to keep that reversible:
// codecs.escape_decode(field.encode())[0] gives back the bytes.
std::string CsvText(const std::string& text) {
  std::string escaped;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      const auto byte = static_cast<unsigned char>(text[i++]);
      escaped += "\\x";
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 15];
    } else {
      if (text[i] == '\\') escaped += '\\';
      escaped.append(text, i, length);
      i += length;
    }
  }
  return escaped;
}

void AppendCsvField(std::string& out, const std::string& raw) {
  const std::string text = CsvText(raw);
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

// The sample's fields, each after a separator; empty where the record has
// none (a label that names no character is empty too: its code tells it).
void AppendCsvSource(std::string& out, const RecordSource& source) {
  out += ',';
  if (source.index) AppendNumber(out, static_cast<long long>(*source.index));
  out += ',';
  if (source.label) AppendCsvField(out, *source.label);
  out += ',';
  if (source.labelCode) AppendCsvField(out, *source.labelCode);
}

}  // namespace

std::string JsonLineStart(const std::string& path, std::optional<std::size_t> index) {
  std::string out = "{\"path\":";
  AppendJsonString(out, path);
  if (index) {
    out += ",\"index\":";
    AppendNumber(out, static_cast<long long>(*index));
  }
  return out;
}

std::string JsonLine(const BatchRecord& r) {
  std::string out;
  out.reserve(1024 + r.chainCode.size() * 2);
  out += JsonLineStart(r.path, r.source.index);
  if (r.source.labelled) {
    out += ",\"label\":";
    if (r.source.label) {
      AppendJsonString(out, *r.source.label);
    } else {
      out += "null";
    }
  }
  if (r.source.labelCode) {
    out += ",\"label_code\":";
    AppendJsonString(out, *r.source.labelCode);
  }
  if (!r.error.empty()) {
    out += ",\"error\":";
    AppendJsonString(out, r.error);
    out += "}\n";
    return out;
  }
  out += ",\"width\":";
  AppendNumber(out, r.width);
  out += ",\"height\":";
  AppendNumber(out, r.height);
  out += ",\"threshold\":";
  if (r.threshold) {
    AppendNumber(out, *r.threshold);
  } else {
    out += "null";
  }
  out += ",\"columns\":";
  AppendJsonArray(out, r.measurements.columns);
  out += ",\"rows\":";
  AppendJsonArray(out, r.measurements.rows);
  out += ",\"centre_column\":";
  AppendNumber(out, r.measurements.centreColumn);
  out += ",\"centre_row\":";
  AppendNumber(out, r.measurements.centreRow);
  out += ",\"area\":";
  AppendNumber(out, r.measurements.area);
  out += ",\"chain_code\":";
  AppendJsonArray(out, r.chainCode);
  out += ",\"chain_length\":";
  AppendNumber(out, static_cast<long long>(r.chainCode.size()));
  out += "}\n";
  return out;
}

std::string CsvHeader() {
  std::string out = "path,width,height,threshold,centre_column,centre_row,area,chain_length";
  for (int x = 0; x < CellWidth; ++x) out += ",column_" + std::to_string(x);
  for (int y = 0; y < CellHeight; ++y) out += ",row_" + std::to_string(y);
  out += ",chain_code,error,index,label,label_code\r\n";
  return out;
}

// The chain code is one quoted field: "c" and then one digit a step ("c022",
// "c" for no step). The letter keeps every reader from taking the code for
// a number, which would drop its leading zeros or round a long one.
std::string CsvRow(const BatchRecord& r) {
  std::string out;
  out.reserve(1024 + r.chainCode.size());
  AppendCsvField(out, r.path);
  if (!r.error.empty()) {
    out.append(8 + CellWidth + CellHeight + 1, ',');  // every field but path and error
    AppendCsvField(out, r.error);
    AppendCsvSource(out, r.source);
    out += "\r\n";
    return out;
  }
  AppendCsvNumbers(out, std::array{r.width, r.height});
  out += ',';
  if (r.threshold) AppendNumber(out, *r.threshold);
  const Measurements& m = r.measurements;
  AppendCsvNumbers(out, std::array{m.centreColumn, m.centreRow, m.area, static_cast<int>(r.chainCode.size())});
  AppendCsvNumbers(out, m.columns);
  AppendCsvNumbers(out, m.rows);
  out += ",\"c";
  for (const auto code : r.chainCode) out += static_cast<char>('0' + code);
  out += "\",";
  AppendCsvSource(out, r.source);
  out += "\r\n";
  return out;
}

}  // namespace charcell
