#pragma once

#include <string>

namespace charcell::testing {

// What one in-process run of the command line left: its status and its two
// streams.
struct CliRun {
  int status;
  std::string out;
  std::string err;
};

}  // namespace charcell::testing
