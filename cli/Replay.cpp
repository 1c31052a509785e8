/*
 * Turns a command line into steps run on one workspace, and the outcome into an exit status.
 * Options are sifted out first; the remaining words are all parsed before the workspace is
 * created, so a usage error anywhere in the line means that no command has run. The steps then
 * share one state and run in order until one throws.
 */
#include "cli/Replay.h"

#include "cli/ReplayWords.h"
#include "platform/Failure.h"

namespace charcell {
namespace {

enum class ReplayOption { Verbose, Version, Help };

struct NamedOption {
  const char* name;
  ReplayOption option;
};

const NamedOption kReplayOptions[] = {
    {"--verbose", ReplayOption::Verbose},
    {"--version", ReplayOption::Version},
    {"-h", ReplayOption::Help},
    {"--help", ReplayOption::Help},
};

const NamedOption* FindOption(const std::string& arg) {
  for (const auto& known : kReplayOptions)
    if (arg == known.name) return &known;
  return nullptr;
}

}  // namespace

std::vector<std::string> ReplayOptionNames() {
  std::vector<std::string> names;
  for (const auto& known : kReplayOptions) names.emplace_back(known.name);
  return names;
}

std::string Usage() {
  return "usage: charcell-cli [--verbose] COMMAND [ARG] ...\n"
         "       charcell-cli batch [options] INPUT...   (see charcell-cli batch --help)\n"
         "       charcell-cli --version | -h | --help\n"
         "Runs the window's commands left to right on one workspace.\n"
         "\n" +
         ReplayHelp();
}

int RunReplay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool verbose = false;
  std::vector<std::string> words;
  // Options count wherever they stand, even in the place of a command's argument: "open -h" prints
  // the usage and opens nothing. An unknown option lands among the words, where ParseReplay
  // refuses it.
  for (const auto& arg : args) {
    const NamedOption* option = FindOption(arg);
    if (!option) {
      words.push_back(arg);
      continue;
    }
    switch (option->option) {
      case ReplayOption::Help:
        out << Usage();
        return 0;
      case ReplayOption::Version:
        out << "charcell-cli " << CHARCELL_VERSION << '\n';
        return 0;
      case ReplayOption::Verbose:
        verbose = true;
        break;
    }
  }

  std::vector<Step> steps;
  try {
    if (words.empty()) throw UsageError("no command given");
    steps = ParseReplay(words);
  } catch (const UsageError& error) {
    err << "charcell-cli: " << error.what() << "\nTry 'charcell-cli --help' for more information.\n";
    return 2;
  }

  ReplayState state(Workspace::Create());
  // A null verbose stream is what turns the time line off; warnings go to err either way and do
  // not change the status.
  const RoadOutput output{&out, verbose ? &err : nullptr, &err};
  try {
    // Steps done before a failing one are not undone, so files they saved stay.
    for (const auto& step : steps) RunStep(step, state, output);
  } catch (const std::exception& failure) {
    err << "charcell-cli: " << ErrorBoxText(failure.what()) << '\n';
    return 1;
  }
  return 0;
}

}  // namespace charcell
