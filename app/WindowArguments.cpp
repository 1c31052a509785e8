#include "app/WindowArguments.h"

#include "platform/NearestWord.h"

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

// Every option as the usage spells it, for the one a mistyped option was meant to be.
std::vector<std::string> OptionSpellings() {
  std::vector<std::string> spellings{"--help", "-h", "--version"};
  for (const QtOption& option : kQtOptions) spellings.push_back("-" + std::string(option.name));
  return spellings;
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
    // "-style=fusion": the option as spelled, before its value.
    const std::string spelled = word.substr(0, word.find('='));
    const bool valueAttached = spelled.size() < word.size();
    std::string_view name(spelled);
    name.remove_prefix(name.starts_with("--") ? 2 : 1);
    const QtOption* option = FindQtOption(name);
    const bool ownWord = spelled == "--help" || spelled == "-h" || spelled == "--version";
    if (valueAttached && (ownWord || (option && !option->takesValue)))
      return refuse("option " + spelled + " takes no value");
    if (option == nullptr) return refuse("unknown option " + word + DidYouMean(spelled, OptionSpellings()));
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
