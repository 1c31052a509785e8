#pragma once

#include <string>
#include <vector>

namespace charcell {

// What the window program's arguments ask for, read before Qt starts so that
// --help, --version and a wrong option are answered on a terminal without a
// display.
struct WindowArguments {
  enum class Action { OpenWindow, Help, Version, Usage };
  Action action = Action::OpenWindow;
  std::vector<std::string> qtOptions;  // Qt's own options, each with its value, for QApplication
  std::vector<std::string> pictures;   // the pictures named, in their order
  std::string problem;                 // for Usage: what cannot be run as written
};

// The arguments after the program's name. Qt's options take one dash (two
// work as well, as Qt allows); "--" ends the options.
WindowArguments ReadWindowArguments(const std::vector<std::string>& arguments);

// The texts of --help and --version.
std::string WindowUsage();
std::string WindowVersion();

}  // namespace charcell
