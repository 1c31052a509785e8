#pragma once

#include "road/PictureStep.h"
#include "workspace/Workspace.h"

#include <optional>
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

// What the replay's steps work on: the workspace, and the text the chain-code
// file saves, which is what the window's chain-code box would show.
struct ReplayState {
  explicit ReplayState(std::unique_ptr<Workspace> workspace);
  std::unique_ptr<Workspace> ws;
  std::string chainCodeText;
};

// Where a road's steps write what the window would show.
struct RoadOutput {
  std::ostream* out;       // printed results ("otsu N")
  std::ostream* verbose;   // the time line of a normalisation, or nullptr
  std::ostream* warnings;  // the missing-picture warning
};

// Reads command words left to right; throws UsageError for an unknown word,
// a missing or malformed argument.
std::vector<Step> ParseRoad(const std::vector<std::string>& words);

// Runs one step on the replay's state through the engine's commands. A
// failure is thrown with the message the window's error box would show.
void RunStep(const Step& step, ReplayState& state, const RoadOutput& output);

// The command word of a step, as written.
std::string StepWord(const Step& step);

// The step as a picture command of the road, or nothing for the other words.
std::optional<PictureStep> AsPictureStep(const Step& step);

// The words and what they do, one line each, for the usage text.
std::string RoadHelp();

}  // namespace charcell
