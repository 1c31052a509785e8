#pragma once

#include "cli/Completes.h"
#include "platform/Failure.h"
#include "road/PictureStep.h"
#include "road/RoadWords.h"
#include "workspace/Workspace.h"

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace charcell {

struct CommandWord;

// One command word of a replay with its argument (empty when it takes none):
// a picture command of the road, or one of the replay's own words.
struct Step {
  const PictureWord* picture;  // or nullptr
  const CommandWord* command;  // or nullptr
  std::string argument;
};

// What the replay's steps work on: the workspace, and the text the chain-code
// file saves, which is what the window's chain-code box would show.
struct ReplayState {
  explicit ReplayState(std::unique_ptr<Workspace> workspace);
  std::unique_ptr<Workspace> ws;
  std::string chainCodeText;
};

// Where a replay's steps write what the window would show.
struct RoadOutput {
  std::ostream* out;       // printed results ("otsu N")
  std::ostream* verbose;   // the time line of a normalisation, or nullptr
  std::ostream* warnings;  // the missing-picture warning
};

// Reads command words left to right; throws UsageError for an unknown word,
// a missing or malformed argument.
std::vector<Step> ParseReplay(const std::vector<std::string>& words);

// Runs one step on the replay's state through the engine's commands. A
// failure is thrown with the message the window's error box would show.
void RunStep(const Step& step, ReplayState& state, const RoadOutput& output);

// The command word of a step, as written.
std::string StepWord(const Step& step);

// A word of the replay as its usage and the bash completion list it.
struct ListedWord {
  const char* word;
  const char* argument;  // the name of its argument, or nullptr
  const char* help;
  Completes completes;       // what its argument is
  const char* argumentWord;  // the word its argument may be instead of a number, or nullptr
};

// Every word of the replay in the order of its usage: open, the road's
// picture words, then the replay's own.
std::vector<ListedWord> ReplayWordList();

// The words and what they do, one line each, for the usage text.
std::string ReplayHelp();

}  // namespace charcell
