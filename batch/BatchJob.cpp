/*
 * Runs one batch from its inputs to its tally. One BatchInputs serves both the passing over of
 * kept records and the measuring, which goes on where the first stopped, so their order matters.
 */
#include "batch/BatchJob.h"

#include "batch/BatchPlan.h"
#include "batch/RecordWriter.h"
#include "batch/ResumedRecords.h"

namespace charcell {

BatchTally RunBatchJob(BatchJob job, std::ostream& standardOutput, ProgressSink& progress,
                       const std::function<void(BatchOutcome&)>& take) {
  const BatchSettings& settings = job.settings;
  job.walk.skip = MakeFeatureFolder(settings);
  // Counting walks a copy of the inputs, so it comes before they are moved away, and after `skip`
  // is set, so that both walks leave out the same folder.
  if (progress.WantsTotal())
    if (const auto records = CountRecords(job.inputs, job.walk)) progress.Planned(*records);
  BatchInputs inputs(std::move(job.inputs), job.walk);
  BatchTally tally;
  const bool resumesRecords = settings.resume && !job.jsonl.empty();
  if (resumesRecords) {
    tally.failed = SkipRecorded(job.jsonl, inputs, settings.road, settings.gradient, [&](bool recordedFailure) {
      ++tally.records;
      progress.Done(recordedFailure);
    });
  }
  RecordWriter records(job.jsonl, job.csv, standardOutput, resumesRecords,
                       settings.gradient ? AskedColumns::With : AskedColumns::Without);
  MeasureBatch(inputs, settings, [&](BatchOutcome& outcome) {
    // A repeat or an already saved picture writes no record and adds nothing to the tally, but
    // still reaches `take`.
    if (!outcome.repeat && !outcome.alreadySaved) {
      const bool failed = outcome.record.Failed();
      records.Write(outcome.record);
      ++tally.records;
      tally.failed += failed;
      progress.Done(failed);
    }
    if (take) take(outcome);
  });
  records.Flush();
  tally.emptyFolders = inputs.EmptyFolders();
  return tally;
}

}  // namespace charcell
