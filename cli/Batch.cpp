#include "cli/Batch.h"

#include "batch/BatchInputs.h"
#include "batch/BatchRun.h"
#include "batch/RecordWriter.h"
#include "batch/ResumedRecords.h"
#include "cli/BatchOptions.h"
#include "cli/BatchProgress.h"
#include "platform/Failure.h"

#include <algorithm>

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

int Run(const BatchOptions& options, std::istream& in, std::ostream& out, std::ostream& err, bool errIsTerminal) {
  const BatchSettings& settings = options.settings;
  BatchInputs inputs({options.inputs.begin(), options.inputs.end()}, in, options.nullSeparated,
                     MakeFeatureFolder(settings), Repeats::MeasureOnce, options.labels);
  BatchProgress progress(err, errIsTerminal, errIsTerminal ? inputs.CountAhead() : std::nullopt);
  std::size_t failed = 0;
  const bool resumesRecords = settings.resume && !options.jsonl.empty();
  if (resumesRecords) failed = SkipRecorded(options.jsonl, inputs, settings.road, [&](bool recordedFailure) {
    progress.Done(recordedFailure);
  });
  RecordWriter records(options.jsonl, options.csv, out, resumesRecords);
  const Reporter report(err, errIsTerminal);
  MeasureBatch(inputs, settings, [&](BatchOutcome& outcome) {
    const BatchRecord& record = outcome.record;
    if (outcome.repeat) {
      report(record.path, "given again; measured once");
      return;
    }
    if (outcome.alreadySaved) return;
    const bool pictureFailed = record.Failed();
    if (pictureFailed)
      report(record.path + (record.source.index ? " sample " + std::to_string(*record.source.index) : ""),
             record.error);
    records.Write(record);
    failed += pictureFailed;
    progress.Done(pictureFailed);
  });
  records.Flush();
  progress.Finish();
  return failed ? 1 : 0;
}

}  // namespace

int RunBatch(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
             bool errIsTerminal) {
  if (std::find(args.begin(), args.end(), "--help") != args.end() ||
      std::find(args.begin(), args.end(), "-h") != args.end()) {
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
