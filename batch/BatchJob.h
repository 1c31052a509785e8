#pragma once

#include "batch/BatchInputs.h"
#include "batch/BatchRun.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace charcell {

// Where a run tells how far it is: each front end gives its own (a terminal's
// bar, a Python callback, a cluster's counts).
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  // Whether the run should count what is to come before it starts, which
  // walks the inputs an extra time.
  virtual bool WantsTotal() const { return false; }
  // The records the run will give, when asked for and known.
  virtual void Planned(std::size_t /*records*/) {}
  // One more record, given or kept from a stopped run.
  virtual void Done(bool /*failed*/) {}
};

// One run of the batch, whichever front end asked for it.
struct BatchJob {
  std::vector<BatchInput> inputs;
  InputOptions walk;  // its skip is set by the run, to the feature folder
  BatchSettings settings;
  // The records' files ("-" for standard output); empty writes none.
  std::string jsonl;
  std::string csv;
};

// What a run gave.
struct BatchTally {
  std::size_t records = 0;  // kept from a stopped run, and measured
  std::size_t failed = 0;
  std::vector<std::string> emptyFolders;  // named, and holding nothing to measure (BatchInputs::EmptyFolders)
};

// Runs the job: makes its feature folder, passes over what a stopped run
// recorded (settings.resume with a jsonl file), measures the rest on the
// workers, writes the records, tells the sink, and hands each outcome to
// `take` (when given) in input order. Throws Failure when the run cannot
// start or its records cannot be written (OutputFailure).
BatchTally RunBatchJob(BatchJob job, std::ostream& standardOutput, ProgressSink& progress,
                       const std::function<void(BatchOutcome&)>& take = {});

}  // namespace charcell
