#pragma once

#include "batch/containers/Containers.h"

#include <memory>
#include <string>

namespace charcell {

// A reader of the container at `path` in the format its name gives (an IDX
// file with the labels file beside it, if there is one), read at `readAt`
// when that is given (a cluster's worker reads the client's files at their
// absolute place). Its failures name the files by `path`, the labels file
// beside it, so that they read the same wherever the file was read. Throws a
// Failure when it is not a container or a file cannot be opened ("Cannot
// open file %s").
std::unique_ptr<ContainerReader> OpenContainer(const std::string& path, const std::string& readAt = {});

}  // namespace charcell
