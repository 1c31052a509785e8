#include "app/WindowArguments.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace charcell {
namespace {

// The options QApplication and its X11 and Wayland plug-ins read from the
// command line.
struct QtOption {
  std::string_view name;
  bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},  {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"geometry", true},      {"qwindowtitle", true},  {"title", true},
    {"qwindowicon", true}, {"icon", true},              {"display", true},       {"name", true},
    {"visual", true},    {"session", true},            {"style", true},         {"stylesheet", true},
    {"qmljsdebugger", true}, {"reverse", false},       {"widgetcount", false},  {"sync", false},
    {"cmap", false},     {"nograb", false},            {"dograb", false},
};

const QtOption* FindQtOption(std::string_view name) {
  const auto found = std::find_if(std::begin(kQtOptions), std::end(kQtOptions),
                                  [&](const QtOption& option) { return option.name == name; });
  return found == std::end(kQtOptions) ? nullptr : found;
}

}  // namespace

WindowArguments ReadWindowArguments(const std::vector<std::string>& arguments) {
  WindowArguments read;
  const auto refuse = [&](const std::string& problem) {
    read.action = WindowArguments::Action::Usage;
    read.problem = problem;
    return read;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    if (word == "--") {
      read.pictures.insert(read.pictures.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                           arguments.end());
      break;
    }
    if (word == "--help" || word == "-h") {
      read.action = WindowArguments::Action::Help;
      return read;
    }
    if (word == "--version") {
      read.action = WindowArguments::Action::Version;
      return read;
    }
    if (word.size() < 2 || word[0] != '-') {
      read.pictures.push_back(word);  // "-" too: a file of that name
      continue;
    }
    std::string_view name(word);
    name.remove_prefix(name.starts_with("--") ? 2 : 1);
    const bool valueAttached = name.find('=') != std::string_view::npos;
    name = name.substr(0, name.find('='));
    const QtOption* option = FindQtOption(name);
    if (option == nullptr) return refuse("unknown option " + word);
    read.qtOptions.push_back(word);
    if (option->takesValue && !valueAttached) {
      if (i + 1 == arguments.size()) return refuse("option " + word + " needs a value");
      read.qtOptions.push_back(arguments[++i]);
    }
  }
  return read;
}

std::string WindowUsage() {
  return "usage: charcell [Qt-options] [--] [PICTURE]...\n"
         "       charcell --version | -h | --help\n"
         "Opens the window, in Traditional Chinese, and in it the first PICTURE as\n"
         "檔案 > 開圖 (File > Open) opens it; further pictures are not opened, and the\n"
         "status bar names them. Qt-options are Qt's own, such as -platform NAME and\n"
         "-style NAME; -- ends the options.\n";
}

std::string WindowVersion() { return std::string("charcell ") + CHARCELL_VERSION + "\n"; }

}  // namespace charcell
