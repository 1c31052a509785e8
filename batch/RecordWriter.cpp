#include "batch/RecordWriter.h"

namespace charcell {

RecordWriter::RecordWriter(const std::string& jsonl, const std::string& csv, std::ostream& standardOutput,
                           bool append, AskedColumns asked)
    : asked_(asked) {
  if (!jsonl.empty()) jsonl_.emplace(jsonl, standardOutput, append);
  if (!csv.empty()) {
    csv_.emplace(csv, standardOutput);
    csv_->Write(CsvHeader(asked));
  }
}

void RecordWriter::Write(const BatchRecord& record) {
  if (jsonl_) jsonl_->Write(JsonLine(record));
  if (csv_) csv_->Write(CsvRow(record, asked_));
}

void RecordWriter::Flush() {
  if (jsonl_) jsonl_->Flush();
  if (csv_) csv_->Flush();
}

}  // namespace charcell
