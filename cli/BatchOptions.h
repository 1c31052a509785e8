#pragma once

#include "batch/BatchRun.h"
#include "cli/Completes.h"

#include <optional>
#include <span>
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
  // As given, checked together once all are read: the feature kind, the
  // gradient's normalisation and its square's side.
  std::optional<std::string> features;
  std::optional<std::string> normalise;
  std::optional<std::string> size;
  std::vector<std::string> inputs;
};

// One option of the batch, as the parser matches it, the usage lists it and
// the bash completion offers it.
struct BatchOption {
  const char* name;   // "--null"
  const char* alias;  // "-0", or nullptr
  const char* value;  // the name of its value ("FILE"), or nullptr for an option without one
  const char* help;   // its lines in the usage, broken where they break
  Completes completes;  // what its value is
  // Sets what it asks for; nullptr for the help, which RunBatch answers before
  // reading the others.
  void (*apply)(BatchOptions& options, const std::string& value);
  // Completes::Choices: the words its value may be, the default first, from
  // the table that holds them; the usage lists them after the help.
  std::vector<std::string> (*choices)() = nullptr;
  // What else the usage says of its value after the help, from the tables
  // that hold it (a range and a default); nullptr for nothing.
  std::string (*valueNote)() = nullptr;
};

// Every option of the batch, in the order of its usage.
std::span<const BatchOption> BatchOptionList();

// Whether a word asks for the usage: wherever it stands, even as another
// option's value, it comes before anything else.
bool AsksForBatchUsage(const std::vector<std::string>& args);

// Throws UsageError naming what is wrong.
BatchOptions ParseBatchOptions(const std::vector<std::string>& args);

// Whether a run of these checked options that stops can be continued with
// --resume: its records go to a --jsonl FILE, or its feature files alone.
bool CanResume(const BatchOptions& options);

std::string BatchUsage();

}  // namespace charcell
