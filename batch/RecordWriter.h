#pragma once

#include "batch/BatchRecord.h"
#include "batch/RecordOutput.h"

#include <optional>
#include <ostream>
#include <string>

namespace charcell {

// The records of one run as JSON lines, CSV rows or both, each to a file or
// to standard output ("-"); empty names write nothing.
class RecordWriter {
 public:
  // With append, the JSON lines are added to the end of their file (a resumed
  // run); the CSV has the columns of the fields the run asked for. Throws
  // Failure when a file cannot be created.
  RecordWriter(const std::string& jsonl, const std::string& csv, std::ostream& standardOutput, bool append,
               AskedColumns asked);

  // Throws OutputFailure.
  void Write(const BatchRecord& record);
  void Flush();

 private:
  std::optional<RecordOutput> jsonl_;
  std::optional<RecordOutput> csv_;
  AskedColumns asked_;
};

}  // namespace charcell
