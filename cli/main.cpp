#include "cli/Batch.h"
#include "cli/Replay.h"

#include <QGuiApplication>

#include <unistd.h>

#include <iostream>

int main(int argc, char** argv) {
  // The chart pictures of the feature files are drawn with Qt GUI's painter,
  // whose fonts need an application object but no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args.front() == "batch")
    return charcell::RunBatch({args.begin() + 1, args.end()}, std::cin, std::cout, std::cerr, ::isatty(2) != 0);
  return charcell::RunReplay(args, std::cout, std::cerr);
}
