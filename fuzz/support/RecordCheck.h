#pragma once

#include <string_view>

namespace charcell::fuzz {

struct CheckedRecord {
  bool measured = false;      // false: a failed record, with its error
  bool hasThreshold = false;  // a measured record whose road binarised
  bool hasGradient = false;   // a measured record of a run that asked for the gradient
};

// One line of `batch --jsonl` must be a JSON object as docs/record.schema.json
// describes it, and agree with itself where the schema cannot say so: the
// centre counts are counts of the columns and rows, the area is their sum, the
// chain length the length of the chain code. Aborts when it is not.
CheckedRecord ExpectValidRecord(std::string_view line);

// The whole of `batch --csv` must be its header row, with or without the
// gradient's columns, and then rows of as many fields, each ended by CR LF
// (a quoted field may hold line ends of its own). Returns the number of rows
// after the header.
int ExpectValidCsv(std::string_view text);

}  // namespace charcell::fuzz
