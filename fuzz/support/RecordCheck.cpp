#include "support/RecordCheck.h"

#include "batch/BatchRecord.h"
#include "features/GradientFeature.h"
#include "platform/PictureLimits.h"
#include "support/Expect.h"
#include "workspace/Workspace.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace charcell::fuzz {
namespace {

// The numbers of an array, each an integer from low to high.
std::vector<int> Numbers(const QJsonValue& value, int low, int high) {
  FUZZ_EXPECT(value.isArray());
  std::vector<int> numbers;
  for (const QJsonValue item : value.toArray()) {
    FUZZ_EXPECT(item.isDouble() && item.toDouble() == item.toInteger());
    const auto number = item.toInteger();
    FUZZ_EXPECT(number >= low && number <= high);
    numbers.push_back(static_cast<int>(number));
  }
  return numbers;
}

int Integer(const QJsonObject& record, const char* key) {
  const QJsonValue value = record.value(key);
  FUZZ_EXPECT(value.isDouble() && value.toDouble() == value.toInteger());
  return static_cast<int>(value.toInteger());
}

QStringList Keys(std::initializer_list<const char*> names) {
  QStringList keys;
  for (const char* name : names) keys << name;
  keys.sort();
  return keys;
}

}  // namespace

CheckedRecord ExpectValidRecord(std::string_view line) {
  FUZZ_EXPECT(line.ends_with('\n') && line.find('\n') == line.size() - 1);
  QJsonParseError error{};
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(line.data(), static_cast<qsizetype>(line.size())), &error);
  FUZZ_EXPECT(error.error == QJsonParseError::NoError && document.isObject());
  const QJsonObject record = document.object();
  FUZZ_EXPECT(record.value("path").isString());
  QStringList keys = record.keys();
  keys.sort();
  // A container's sample says which, and a labelled input what it shows.
  if (record.contains("index")) FUZZ_EXPECT(Integer(record, "index") >= 0);
  if (record.contains("label")) FUZZ_EXPECT(record.value("label").isString() || record.value("label").isNull());
  if (record.contains("label_code")) FUZZ_EXPECT(record.value("label_code").isString());
  for (const char* optional : {"index", "label", "label_code"}) keys.removeAll(optional);
  if (record.contains("error")) {
    FUZZ_EXPECT(keys == Keys({"path", "error"}));
    FUZZ_EXPECT(record.value("error").isString() && !record.value("error").toString().isEmpty());
    return {};
  }

  const bool hasGradient = keys.removeAll("gradient") > 0;
  FUZZ_EXPECT(keys == Keys({"path", "width", "height", "threshold", "columns", "rows", "centre_column",
                            "centre_row", "area", "chain_code", "chain_length"}));
  if (hasGradient) {
    // Square roots of sums of weighted strengths: finite, never negative.
    const QJsonValue gradient = record.value("gradient");
    FUZZ_EXPECT(gradient.isArray() && gradient.toArray().size() == static_cast<qsizetype>(kGradientLength));
    for (const QJsonValue value : gradient.toArray())
      FUZZ_EXPECT(value.isDouble() && std::isfinite(value.toDouble()) && value.toDouble() >= 0);
  }
  FUZZ_EXPECT(WithinPictureLimit(Integer(record, "width"), Integer(record, "height")));
  const QJsonValue threshold = record.value("threshold");
  FUZZ_EXPECT(threshold.isNull() || (Integer(record, "threshold") >= 0 && Integer(record, "threshold") <= 255));
  const std::vector<int> columns = Numbers(record.value("columns"), 0, CellHeight);
  const std::vector<int> rows = Numbers(record.value("rows"), 0, CellWidth);
  FUZZ_EXPECT(columns.size() == CellWidth && rows.size() == CellHeight);
  FUZZ_EXPECT(Integer(record, "centre_column") == columns[CellWidth / 2]);
  FUZZ_EXPECT(Integer(record, "centre_row") == rows[CellHeight / 2]);
  const int area = Integer(record, "area");
  FUZZ_EXPECT(area == std::accumulate(columns.begin(), columns.end(), 0));
  FUZZ_EXPECT(area == std::accumulate(rows.begin(), rows.end(), 0));
  const std::vector<int> chain = Numbers(record.value("chain_code"), 0, 7);
  FUZZ_EXPECT(Integer(record, "chain_length") == static_cast<int>(chain.size()));
  return {true, !threshold.isNull(), hasGradient};
}

int ExpectValidCsv(std::string_view text) {
  const std::string withGradient = CsvHeader(AskedColumns::With);
  const std::string header = text.starts_with(withGradient) ? withGradient : CsvHeader(AskedColumns::Without);
  FUZZ_EXPECT(text.starts_with(header));
  const int columns = static_cast<int>(std::count(header.begin(), header.end(), ',')) + 1;
  int rows = 0;
  int fields = 1;
  bool quoted = false;
  for (std::size_t i = header.size(); i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == ',') ++fields;
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      FUZZ_EXPECT(fields == columns);
      ++rows;
      fields = 1;
      ++i;
    }
  }
  FUZZ_EXPECT(!quoted && fields == 1 && (text.size() == header.size() || text.ends_with("\r\n")));
  return rows;
}

}  // namespace charcell::fuzz
