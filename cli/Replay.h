#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace charcell {

// Runs the window's commands named by the words left to right on one
// workspace. Returns the exit status: 0 done, 1 a command failed, 2 a usage
// error.
int RunReplay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::string Usage();

// The options of a replay, as its usage names them.
std::vector<std::string> ReplayOptionNames();

}  // namespace charcell
