#pragma once

#include "batch/BatchInputs.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace charcell {

// Walks the inputs as a run walks them, but gives each container once, whole,
// cut into ranges of at most `samplesPerRange` items (its pictures passed
// over, not decoded), and leaves out the repeats, which give no record:
// what a front end shares out (a cluster) or counts (a progress bar).
// Returns the folders named that held nothing (BatchInputs::EmptyFolders).
std::vector<std::string> PlanInputs(std::vector<BatchInput> inputs, InputOptions options, std::size_t samplesPerRange,
                                    const std::function<void(InputPicture&)>& planned);

// How many records a run of these inputs gives, counted as the run walks
// them (a container's items one by one); nothing when the inputs name a list,
// which can be read only once.
std::optional<std::size_t> CountRecords(const std::vector<BatchInput>& inputs, const InputOptions& options);

}  // namespace charcell
