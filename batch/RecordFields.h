#pragma once

#include "batch/BatchRecord.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <variant>

namespace charcell {

// How a field is written.
enum class FieldKind : std::uint8_t {
  Path,    // text naming a file (Python gives it back as it gives paths)
  Text,    // UTF-8 text, or null
  Number,  // a whole number, or null
  Counts,  // a fixed number of counts: an array in JSON, a column each in CSV
  Steps,   // the chain code: an array in JSON, one field "c" and a digit a step in CSV
};

// Which records have the field.
enum class FieldWhen : std::uint8_t {
  Always,
  Measured,
  Failed,
  Given,  // when the input gives it: a container's sample, a label
};

// A record without the field: no key in JSON, an empty column in CSV.
struct Missing {};
using FieldValue = std::variant<Missing, std::nullptr_t, long long, std::string_view, std::span<const std::int32_t>>;

// One field of a record. JSON, CSV and Python's dicts are all written from
// RecordFields(), so a new field is one more entry there (and its line in
// docs/record.schema.json).
struct RecordField {
  std::string_view name;  // the JSON key, the CSV column, the key of Python's dicts
  FieldKind kind;
  FieldWhen when;
  // Tells which picture the record is of, before its result; resuming
  // compares these. They come first.
  bool identifies = false;
  // CSV has its own order, which its first readers have: numbers first, the
  // sample's fields last.
  int csvPlace = 0;
  std::string_view csvStem = {};  // Counts: the columns are <csvStem>0, <csvStem>1, ...
  // Text that names files (a path, a failure's message): CSV doubles its
  // backslashes so that its bytes come back whole. Other text, a label, is
  // written as it is, the same as JSON and Python give it.
  bool csvNamesFiles = false;
  std::size_t length = 0;    // Counts: how many
  FieldValue (*get)(const BatchRecord&) = nullptr;
  // Nothing for a field made from others; a Counts value is `length` long.
  void (*set)(BatchRecord&, const FieldValue&) = nullptr;
};

// In JSON's order.
std::span<const RecordField> RecordFields();
// In CSV's order.
std::span<const RecordField* const> CsvFields();
// Nothing when no field has the name.
const RecordField* RecordFieldNamed(std::string_view name);

// The field's value in the record, Missing when the record has none.
FieldValue ValueIn(const RecordField& field, const BatchRecord& record);

}  // namespace charcell
