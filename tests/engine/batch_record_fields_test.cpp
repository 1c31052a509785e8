// The record as its table describes it: the keys of the JSON lines and the
// columns of the CSV follow RecordFields(), and a stopped run's lines are
// read back by their keys.

#include "batch/BatchRecord.h"
#include "batch/RecordFields.h"
#include "batch/ResumedRecords.h"
#include "batch/containers/JsonLabel.h"
#include "features/FeatureVector.h"
#include "features/GradientFeature.h"
#include "platform/Failure.h"
#include "platform/JsonObject.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace charcell {
namespace {

using charcell::testing::TempDir;
using charcell::testing::WriteFileBytes;

// Builds a measured record without opening a picture. The error is left unset and the source at
// its default, so it stands for a plain picture file until the caller fills in an index or a
// label.
BatchRecord Measured(const std::string& path) {
  BatchRecord record;
  record.path = path;
  record.width = 30;
  record.height = 40;
  record.threshold = 128;
  std::iota(record.measurements.columns.begin(), record.measurements.columns.end(), 0);
  std::iota(record.measurements.rows.begin(), record.measurements.rows.end(), 1);
  record.measurements.centreColumn = 23;
  record.measurements.centreRow = 46;
  record.measurements.area = 99;
  record.chainCode = {0, 2, 2, 7};
  return record;
}

// Everything but the path and the error keeps its default, so the writers are tried on a record
// with nothing measured.
BatchRecord Failed(const std::string& path, const std::string& error) {
  BatchRecord record;
  record.path = path;
  record.error = error;
  return record;
}

// Every shape of record the batch writes, with the fields its input gives.
struct Shape {
  const char* what;
  BatchRecord record;
  // Names the Given and Asked fields this record should carry. Fields that are always written, or
  // that depend on success or failure, are worked out in the test and are not listed here.
  std::set<std::string> given;
};

std::vector<Shape> Shapes() {
  std::vector<Shape> shapes = {
      {"a measured picture file", Measured("a.bmp"), {}},
      {"a failed picture file", Failed("b.bmp", "Bitmap image is not valid."), {}},
      {"a measured sample", Measured("c.gnt"), {"index", "label", "label_code"}},
      {"a sample that could not be read", Failed("c.gnt", "cut short"), {"index"}},
      {"a failed sample", Failed("c.gnt", "too small"), {"index", "label", "label_code"}},
      {"a sample whose code names no character", Measured("c.gnt"), {"index", "label", "label_code"}},
      {"a picture labelled by its folder", Measured("A/d.bmp"), {"label"}},
      {"a grey road's record: no threshold, no chain code", Measured("e.bmp"), {}},
      {"a measured record of a run asking for the gradient", Measured("f.bmp"), {"gradient"}},
  };
  // The sources are set by position, so inserting or moving a shape in the list above means
  // changing these indices too. Shapes 0 and 1 keep the default source of a plain picture file.
  shapes[2].record.source = {7, true, "永", "D3C0", {}};
  shapes[3].record.source.index = 8;
  shapes[4].record.source = {9, true, "永", "D3C0", {}};
  // The sample counts as labelled although its code gave no character, so the label key is still
  // expected in its JSON line.
  shapes[5].record.source = {10, true, std::nullopt, "FFFF", {}};
  shapes[6].record.source.labelled = true;
  shapes[6].record.source.label = "A";
  // This shape's given set is as empty as the first one's, so the same keys are expected even
  // though it has no threshold and no chain code.
  shapes[7].record.threshold.reset();
  shapes[7].record.chainCode.clear();
  shapes[8].record.gradient.assign(kGradientLength, 0.25F);
  return shapes;
}

// Cuts at separators outside double quotes and keeps the quotes in the parts. A doubled quote
// inside a CSV cell flips the state twice and so changes nothing, but a backslash before a quote
// is not understood, so this does not suit JSON strings. Empty cells are kept: "a,,b" gives three
// parts, and an empty line gives one.
std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') quoted = !quoted;
    if (c == separator && !quoted) {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

TEST(RecordFields, TheJsonKeysAreTheTablesInItsOrder) {
  for (const Shape& shape : Shapes()) {
    SCOPED_TRACE(shape.what);
    std::vector<std::string> expected, keys;
    for (const RecordField& field : RecordFields()) {
      const bool given = shape.given.count(std::string(field.name)) > 0;
      // A Given field appears whether or not the picture failed, but an Asked one needs a
      // successful measurement as well: a failed record has no gradient even in a run that asks
      // for it.
      const bool has = field.when == FieldWhen::Always || (field.when == FieldWhen::Given && given) ||
                       (field.when == FieldWhen::Asked && given && !shape.record.Failed()) ||
                       (field.when == FieldWhen::Measured && !shape.record.Failed()) ||
                       (field.when == FieldWhen::Failed && shape.record.Failed());
      if (has) expected.emplace_back(field.name);
    }
    const std::string line = JsonLine(shape.record);
    // The line's last character is its newline, which is cut off before parsing. Comparing lists
    // rather than sets makes the order of the keys count.
    for (const JsonMember& member : ReadJsonObject(line.substr(0, line.size() - 1))) keys.push_back(member.name);
    EXPECT_EQ(keys, expected) << line;
    // The start is built from the path and index alone, so those two must come first in the line
    // and be written the same way in both places.
    EXPECT_TRUE(line.starts_with(JsonLineStart(shape.record.path, shape.record.source.index))) << line;
  }
}

TEST(RecordFields, TheCsvColumnsAreTheTablesInItsCsvOrderForEveryRecord) {
  for (const AskedColumns asked : {AskedColumns::Without, AskedColumns::With}) {
    SCOPED_TRACE(asked == AskedColumns::With ? "with the asked columns" : "without them");
    std::vector<std::string> expected;
    std::set<const RecordField*> inCsv;
    for (const RecordField* field : CsvFields()) {
      // Inserted before the skip below, so that the count after the loop covers the whole table
      // even when the asked columns are left out.
      EXPECT_TRUE(inCsv.insert(field).second) << field->name;
      if (field->when == FieldWhen::Asked && asked == AskedColumns::Without) continue;
      if (field->kind == FieldKind::Reals) {
        // Named by the feature set's own table, not by a stem.
        const FeatureSet* set = FeatureSetNamed(field->name);
        ASSERT_NE(set, nullptr) << field->name;
        const std::vector<std::string> names = set->names();
        EXPECT_EQ(names.size(), field->length);
        expected.insert(expected.end(), names.begin(), names.end());
        continue;
      }
      // A Counts field has no column under its own name but one for each count, numbered from 0: a
      // stem s with length 3 gives s0, s1 and s2.
      if (field->kind != FieldKind::Counts) expected.emplace_back(field->name);
      for (std::size_t i = 0; field->kind == FieldKind::Counts && i < field->length; ++i)
        expected.push_back(std::string(field->csvStem) + std::to_string(i));
    }
    EXPECT_EQ(inCsv.size(), RecordFields().size());  // every field, once
    const std::string header = CsvHeader(asked);
    ASSERT_TRUE(header.ends_with("\r\n"));
    EXPECT_EQ(Split(header.substr(0, header.size() - 2), ','), expected);
    for (const Shape& shape : Shapes()) {
      const std::string row = CsvRow(shape.record, asked);
      ASSERT_TRUE(row.ends_with("\r\n")) << shape.what;
      // Only the number of cells is compared. A failed record must still fill every column, with
      // empty cells where it has no value, or later columns would shift.
      EXPECT_EQ(Split(row.substr(0, row.size() - 2), ',').size(), expected.size()) << shape.what;
    }
  }
}

// The gradient's reals are written in the shortest text that reads back as
// the same float: neither rounded to fewer digits nor padded with noise.
TEST(RecordFields, RealsReadBackAsTheSameFloat) {
  // Some literals are not floats themselves. 16777217 is 2^24 + 1 and rounds to 16777216, and
  // 0.30000001F is the same float as 0.3F, so the shortest text is 0.3. The step after 1 needs all
  // of 1.0000001 to be told from 1.
  const std::vector<float> values = {0.0F,      1.0F,        0.1F,     1.0F / 3.0F,           2.5e-7F,
                                     123456.7F, 16777217.0F, 1e-38F,   std::nextafter(1.0F, 2.0F), 0.30000001F};
  const std::vector<std::string> texts = {"0",        "1",        "0.1",   "0.33333334",  "2.5e-07",
                                          "123456.7", "16777216", "1e-38", "1.0000001", "0.3"};
  BatchRecord record = Measured("g.bmp");
  record.gradient.assign(kGradientLength, 0.0F);
  std::copy(values.begin(), values.end(), record.gradient.begin());
  const std::string line = JsonLine(record);
  // 12 is the length of the searched text, "gradient":[ with its quotes, so the array starts at
  // its first number.
  const std::string array = line.substr(line.find("\"gradient\":[") + 12);
  const std::vector<std::string> written = Split(array.substr(0, array.find(']')), ',');
  ASSERT_EQ(written.size(), kGradientLength);
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(written[i], texts[i]) << i;
    EXPECT_EQ(std::strtof(written[i].c_str(), nullptr), values[i]) << written[i];
  }
  const std::string row = CsvRow(record, AskedColumns::With);
  // The CSV must use the same texts as the JSON; two neighbouring values in their order are enough
  // to show it.
  EXPECT_NE(row.find(",0.33333334,2.5e-07,"), std::string::npos) << row.substr(0, 400);
}

// One line in a run's file, and the picture the run gives at that place.
struct ResumeCase {
  const char* what;
  std::string line;
  std::string path;
  // Absent for a picture file, the sample's index for a container. Index 0 is a real sample and
  // must not be taken for absent.
  std::optional<std::size_t> index;
  // The names belong to the struct, so outside it Measured and Failed still mean the functions
  // above and these need the ResumeCase prefix.
  enum { Measured, Failed, Refused } expected;
};

TEST(ResumedLines, AFailureIsKnownByItsKeyNeverByTextInAValue) {
  // The path, label, label code and error text below all contain what looks like an error key, so
  // a plain search of the line would take the measured record for a failed one.
  BatchRecord labelled = Measured(R"(x,"error":"y".bmp)");
  labelled.source = {3, true, R"(,"error":)", R"("error":1)", {}};
  BatchRecord failedSample = Failed("s.gnt", R"(cut short, "error": here)");
  failedSample.source = {4, true, R"(a,"error":b)", "B0A1", {}};
  const std::vector<ResumeCase> cases = {
      {"a path holding the failure's key", JsonLine(Measured(R"(a,"error":"b".bmp)")), R"(a,"error":"b".bmp)",
       std::nullopt, ResumeCase::Measured},
      {"a label and label code holding it", JsonLine(labelled), R"(x,"error":"y".bmp)", 3, ResumeCase::Measured},
      {"a failed sample with such a label", JsonLine(failedSample), "s.gnt", 4, ResumeCase::Failed},
      {"a failure", JsonLine(Failed("b.bmp", "cannot open")), "b.bmp", std::nullopt, ResumeCase::Failed},
      {"a name that is not UTF-8", JsonLine(Measured("caf\xe9\n.bmp")), "caf\xe9\n.bmp", std::nullopt,
       ResumeCase::Measured},
      {"an error key nested in a value", R"({"path":"n.bmp","label":{"error":"x"}})", "n.bmp", std::nullopt,
       ResumeCase::Measured},
      {"a record of another picture", JsonLine(Measured("a.bmp")), "b.bmp", std::nullopt, ResumeCase::Refused},
      {"one of another path that starts the same", JsonLine(Measured("a.bmp.jpg")), "a.bmp", std::nullopt,
       ResumeCase::Refused},
      {"a sample's record for a picture file", JsonLine(labelled), R"(x,"error":"y".bmp)", std::nullopt,
       ResumeCase::Refused},
      {"a picture file's record for a sample", JsonLine(Measured("c.gnt")), "c.gnt", 0, ResumeCase::Refused},
      {"another sample's", JsonLine(labelled), R"(x,"error":"y".bmp)", 4, ResumeCase::Refused},
      {"a key no record has", R"({"path":"a.bmp","colour":1,"error":"x"})", "a.bmp", std::nullopt,
       ResumeCase::Refused},
      {"a key given twice", R"({"path":"a.bmp","path":"a.bmp"})", "a.bmp", std::nullopt, ResumeCase::Refused},
      {"a line that is not JSON", R"({"path":"a.bmp",)", "a.bmp", std::nullopt, ResumeCase::Refused},
      {"text after the object", R"({"path":"a.bmp"} {"error":"x"})", "a.bmp", std::nullopt, ResumeCase::Refused},
  };
  TempDir dir;
  for (const ResumeCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto file = dir / "records.jsonl";
    // JsonLine ends its line itself, while the lines written out by hand above do not.
    WriteFileBytes(file, c.line.ends_with('\n') ? c.line : c.line + "\n");
    ResumedRecords records(file.string());
    // Holds for the refused cases too: even a broken line counts as left, and it is Take that
    // throws, not the constructor.
    ASSERT_TRUE(records.AnyLeft());
    if (c.expected == ResumeCase::Refused) {
      EXPECT_THROW(records.Take(c.path, c.index), Failure);
    } else {
      // Take returns true for a recorded failure and false for a measured picture.
      EXPECT_EQ(records.Take(c.path, c.index), c.expected == ResumeCase::Failed);
    }
  }
}

// The records' way of writing a byte that is not UTF-8 is theirs alone: a
// label file that holds a lone surrogate is still refused.
TEST(ResumedLines, ALoneSurrogateIsAByteOnlyInARecord) {
  // The byte E9 is written as the lone surrogate DC00 + E9 = DCE9. It turns back into that byte
  // only when AsBytes is asked for; by default the same text is a syntax error.
  EXPECT_EQ(ReadJsonObject(R"({"path":"caf\udce9"})", LoneSurrogates::AsBytes).at(0).text, "caf\xe9");
  EXPECT_THROW(ReadJsonObject(R"({"path":"caf\udce9"})"), JsonSyntaxError);
  EXPECT_THROW(JsonLabel(R"({"label":"\udce9"})"), Failure);
}

}  // namespace
}  // namespace charcell
