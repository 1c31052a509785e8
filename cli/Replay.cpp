#include "cli/Replay.h"

#include "cli/ReplayWords.h"
#include "platform/Failure.h"

namespace charcell {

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
  for (const auto& arg : args) {
    if (arg == "--help" || arg == "-h") {
      out << Usage();
      return 0;
    }
    if (arg == "--version") {
      out << "charcell-cli " << CHARCELL_VERSION << '\n';
      return 0;
    }
    if (arg == "--verbose") {
      verbose = true;
    } else {
      words.push_back(arg);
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
  const RoadOutput output{&out, verbose ? &err : nullptr, &err};
  try {
    for (const auto& step : steps) RunStep(step, state, output);
  } catch (const std::exception& failure) {
    err << "charcell-cli: " << ErrorBoxText(failure.what()) << '\n';
    return 1;
  }
  return 0;
}

}  // namespace charcell
