#pragma once

#include "batch/containers/Containers.h"

#include <memory>
#include <string>

namespace charcell {

// A reader of the container at `path` in the format its name gives (an IDX
// file with the labels file beside it, if there is one). Throws a Failure
// when it is not a container or a file cannot be opened ("Cannot open file
// %s").
std::unique_ptr<ContainerReader> OpenContainer(const std::string& path);

}  // namespace charcell
