#pragma once

#include "cli/CliUi.h"
#include "workspace/Workspace.h"

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace charcell {

// A command line that cannot be run as written; the front end prints the
// usage and exits with status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CommandWord;

// One command word of a road with its argument (empty when it takes none).
struct Step {
  const CommandWord* command;
  std::string argument;
};

// Where a road's steps write what the window would only show.
struct RoadOutput {
  std::ostream* out;      // printed results ("otsu N")
  std::ostream* verbose;  // the caption's time line, or nullptr
};

// Reads command words left to right; throws UsageError for an unknown word,
// a missing or malformed argument.
std::vector<Step> ParseRoad(const std::vector<std::string>& words);

// Runs one step on the workspace through the window's own engine functions.
// A failure is thrown as the window's error box would show it.
void RunStep(const Step& step, Workspace& ws, CliUi& ui, const RoadOutput& output);

// The command word of a step, as written.
std::string StepWord(const Step& step);

// The words and what they do, one line each, for the usage text.
std::string RoadHelp();

}  // namespace charcell
