#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace charcell {

// The first word of a command line that runs the batch instead of a replay.
inline constexpr const char* kBatchWord = "batch";

// charcell-cli batch [options] INPUT...: runs the road over many pictures on
// several workers and writes their features as JSON lines, CSV or feature
// files. Returns 0 when every picture was measured, 1 when any failed, 2 for a
// usage error.
int RunBatch(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
             bool errIsTerminal);

}  // namespace charcell
