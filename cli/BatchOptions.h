#pragma once

#include "batch/BatchRun.h"

#include <string>
#include <vector>

namespace charcell {

// What a batch command line asks for, checked before anything is read.
struct BatchOptions {
  BatchSettings settings;
  std::string jsonl;  // a file, "-" for standard output, or empty
  std::string csv;
  bool allowGrey = false;
  bool nullSeparated = false;  // the list on standard input ends its paths with NUL
  Labels labels;
  std::vector<std::string> inputs;
};

// Throws UsageError naming what is wrong.
BatchOptions ParseBatchOptions(const std::vector<std::string>& args);

std::string BatchUsage();

}  // namespace charcell
