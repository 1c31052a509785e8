#pragma once

#include "cli/Batch.h"
#include "support/CliRun.h"

#include <sstream>
#include <string>
#include <vector>

namespace charcell::testing {

// The command line's batch run in this process, standard input given and
// its two streams kept (no terminal, so no bar).
inline CliRun BatchInMemory(const std::vector<std::string>& args, const std::string& standardInput = {}) {
  std::istringstream in(standardInput);
  std::ostringstream out, err;
  const int status = RunBatch(args, in, out, err, false);
  return {status, out.str(), err.str()};
}

// A text's lines, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace charcell::testing
