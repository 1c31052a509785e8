#include "cli/Batch.h"

#include "batch/BatchJob.h"
#include "batch/RecordOutput.h"
#include "cli/BatchOptions.h"
#include "cli/BatchProgress.h"
#include "cli/Interruption.h"
#include "platform/Failure.h"

namespace charcell {
namespace {

class Reporter {
 public:
  Reporter(std::ostream& err, bool errIsTerminal) : err_(err), errIsTerminal_(errIsTerminal) {}
  void operator()(const std::string& path, const std::string& what) const {
    err_ << (errIsTerminal_ ? "\r\033[K" : "") << "charcell-cli batch: " << path << ": " << what << '\n';
  }

 private:
  std::ostream& err_;
  const bool errIsTerminal_;
};

// The exit status of a run that Ctrl-C stopped, as a shell gives a program
// that SIGINT ended.
constexpr int kInterrupted = 130;

int Run(const BatchOptions& options, std::istream& in, std::ostream& out, std::ostream& err, bool errIsTerminal) {
  BatchJob job{{options.inputs.begin(), options.inputs.end()},
               {&in, options.nullSeparated, std::nullopt, Repeats::MeasureOnce, options.labels, std::nullopt},
               options.settings,
               options.jsonl,
               options.csv};
  BatchProgress progress(err, errIsTerminal);
  const Reporter report(err, errIsTerminal);
  const Interruption interruption;
  BatchTally tally;
  try {
    tally = RunBatchJob(std::move(job), out, progress, [&](const BatchOutcome& outcome) {
      const BatchRecord& record = outcome.record;
      if (outcome.repeat) {
        report(record.path, "given again; measured once");
      } else if (!outcome.alreadySaved && record.Failed()) {
        report(record.path + (record.source.index ? " sample " + std::to_string(*record.source.index) : ""),
               record.error);
      }
      if (interruption.Requested()) throw Interrupted{};
    });
  } catch (const Interrupted&) {
    progress.Finish();
    err << "charcell-cli batch: stopped; " << progress.Records() << " records written"
        << (CanResume(options) ? "; run the same command with --resume to continue" : "") << '\n';
    return kInterrupted;
  }
  progress.Finish();
  for (const std::string& folder : tally.emptyFolders) err << "charcell-cli batch: " << NothingFoundIn(folder) << '\n';
  return tally.failed || !tally.emptyFolders.empty() ? 1 : 0;
}

}  // namespace

int RunBatch(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
             bool errIsTerminal) {
  if (AsksForBatchUsage(args)) {
    out << BatchUsage();
    return 0;
  }
  BatchOptions options;
  try {
    options = ParseBatchOptions(args);
  } catch (const UsageError& error) {
    err << "charcell-cli batch: " << error.what() << "\nTry 'charcell-cli batch --help' for more information.\n";
    return 2;
  }
  try {
    return Run(options, in, out, err, errIsTerminal);
  } catch (const OutputFailure& failure) {
    if (failure.closedPipe) return 141;  // as if the broken pipe's signal had ended it
    err << "charcell-cli batch: " << failure.what() << '\n';
    return 1;
  } catch (const std::exception& failure) {
    err << "charcell-cli batch: " << ErrorBoxText(failure.what()) << '\n';
    return 1;
  }
}

}  // namespace charcell
