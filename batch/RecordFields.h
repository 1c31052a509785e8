#pragma once

#include "batch/BatchRecord.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace charcell {

// How a field is written.
enum class FieldKind : std::uint8_t {
  Path,    // text naming a file (Python gives it back as it gives paths)
  Text,    // UTF-8 text, or null
  Number,  // a whole number, or null
  Counts,  // a fixed number of counts: an array in JSON, a column each in CSV
  Steps,   // the chain code: an array in JSON, one field "c" and a digit a step in CSV
  Reals,   // a fixed number of reals: an array in JSON, a column each in CSV, each in its shortest form
           // that reads back as the same float
};

// Which records have the field.
enum class FieldWhen : std::uint8_t {
  Always,
  Measured,
  Failed,
  Given,  // when the input gives it: a container's sample, a label
  Asked,  // a measured record of a run that asked for it: its key in JSON, its columns in every CSV row
};


// A record without the field: no key in JSON, an empty column in CSV.
struct Missing {};
using FieldValue = std::variant<Missing, std::nullptr_t, long long, std::string_view, std::span<const std::int32_t>,
                                std::span<const float>>;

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
  std::size_t length = 0;    // Counts, Reals: how many
  // Reals: the names of the columns, from the table of the feature set the
  // field holds.
  std::vector<std::string> (*csvNames)() = nullptr;
  FieldValue (*get)(const BatchRecord&) = nullptr;
  // Nothing for a field made from others; a Counts value is `length` long.
  void (*set)(BatchRecord&, const FieldValue&) = nullptr;
};

// In JSON's order.
std::span<const RecordField> RecordFields();
// In CSV's order, every field; a run's rows leave out those of
// FieldWhen::Asked unless it asked for them (InCsv).
std::span<const RecordField* const> CsvFields();
bool InCsv(const RecordField& field, AskedColumns asked);
// A field's columns in the CSV header: its name, or each of its numbers'.
std::vector<std::string> CsvColumnNames(const RecordField& field);
// Nothing when no field has the name.
const RecordField* RecordFieldNamed(std::string_view name);

// The field's value in the record, Missing when the record has none.
FieldValue ValueIn(const RecordField& field, const BatchRecord& record);

}  // namespace charcell
