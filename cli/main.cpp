#include "cli/Batch.h"
#include "cli/QtApplication.h"
#include "cli/Replay.h"

#include <unistd.h>

#include <iostream>

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Workers read the list of paths from standard input while the writer
  // writes records to standard output; a tie would have every read flush the
  // writer's half-written stream from another thread.
  std::cin.tie(nullptr);
  std::ios::sync_with_stdio(false);
  int qtArgc = 1;
  const auto application = charcell::MakeQtApplication(qtArgc, argv, charcell::DrawsCharts(args));
  if (!args.empty() && args.front() == "batch")
    return charcell::RunBatch({args.begin() + 1, args.end()}, std::cin, std::cout, std::cerr, ::isatty(2) != 0);
  return charcell::RunReplay(args, std::cout, std::cerr);
}
