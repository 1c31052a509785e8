#pragma once

#include <string>
#include <vector>

namespace charcell {

// Throws UsageError when two outputs (files, or "-" for standard output) are
// one file, or an output is one of the inputs or a picture the inputs' folders
// hold: the records would be mixed in one file or written over a picture.
// Files are told apart by what the system says they are (device and inode,
// so links, hard links and /dev/stdout are seen through), never by name.
void CheckOutputs(const std::vector<std::pair<std::string, std::string>>& outputs,
                  const std::vector<std::string>& inputs);

}  // namespace charcell
