#include "cli/Replay.h"

#include <QApplication>

#include <iostream>

int main(int argc, char** argv) {
  // The chart pictures of the feature files are drawn with Qt's widgets,
  // which need an application object but no display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return charcell::RunReplay(args, std::cout, std::cerr);
}
