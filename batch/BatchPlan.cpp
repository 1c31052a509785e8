/*
 * Walks the inputs without measuring them and hands on what is not a repeat; counting is the same
 * walk with each item's records summed.
 */
#include "batch/BatchPlan.h"

#include <limits>

namespace charcell {

std::vector<std::string> PlanInputs(std::vector<BatchInput> inputs, InputOptions options, std::size_t samplesPerRange,
                                    const std::function<void(InputPicture&)>& planned) {
  options.planRanges = samplesPerRange;
  BatchInputs walked(std::move(inputs), std::move(options));
  while (auto picture = walked.Next())
    if (!picture->repeat) planned(*picture);
  return walked.EmptyFolders();
}

std::optional<std::size_t> CountRecords(const std::vector<BatchInput>& inputs, const InputOptions& options) {
  // A held picture may be reported as "-" without meaning the list.
  for (const auto& input : inputs)
    if (options.list && input.path == "-" && !input.pixels) return std::nullopt;
  std::size_t records = 0;
  // The largest range size avoids needless cutting: a container whose last range stops at 500 adds
  // 500, a picture or a failure adds 1.
  PlanInputs(inputs, options, std::numeric_limits<std::size_t>::max(),
             [&](const InputPicture& picture) { records += picture.Records(); });
  return records;
}

}  // namespace charcell
