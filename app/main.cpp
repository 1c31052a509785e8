#include "app/QtUi.h"
#include "app/TForm1.h"
#include "app/WindowArguments.h"
#include "app/WindowLanguage.h"
#include "app/WindowMessages.h"

#include <QApplication>
#include <QSettings>
#include <QTranslator>

#include <iostream>

int main(int argc, char** argv) {
  // Before QApplication, which needs a display: --help and a wrong option
  // are answered on a terminal that has none.
  const charcell::WindowArguments arguments = charcell::ReadWindowArguments({argv + 1, argv + argc});
  switch (arguments.action) {
    case charcell::WindowArguments::Action::Help:
      std::cout << charcell::WindowUsage();
      return 0;
    case charcell::WindowArguments::Action::Version:
      std::cout << charcell::WindowVersion();
      return 0;
    case charcell::WindowArguments::Action::Usage:
      std::cerr << "charcell: " << arguments.problem << " (charcell --help lists the options)\n";
      return 2;
    case charcell::WindowArguments::Action::OpenWindow:
      break;
  }
  // Qt is handed its own options alone, so that no picture's name is taken
  // for one of them.
  std::vector<char*> qtArguments{argv[0]};
  std::vector<std::string> qtOptions = arguments.qtOptions;
  for (std::string& option : qtOptions) qtArguments.push_back(option.data());
  qtArguments.push_back(nullptr);
  int qtArgumentCount = static_cast<int>(qtArguments.size()) - 1;
  QApplication app(qtArgumentCount, qtArguments.data());
  QApplication::setApplicationName("charcell");
  QApplication::setOrganizationName("charcell");
  QTranslator translator;
  charcell::SpeakTraditionalChinese(app, translator);
  QSettings settings;
  auto workspace = charcell::Workspace::Create();
  charcell::QtUi ui;
  try {
    charcell::TForm1 form(*workspace, ui, {}, &settings);
    ui.SetParent(&form);
    form.show();
    QStringList pictures;
    for (const std::string& picture : arguments.pictures) pictures << QString::fromLocal8Bit(picture);
    form.OpenPictures(pictures);
    QApplication::exec();
  } catch (const std::exception& failure) {
    ui.ShowError(charcell::WindowErrorText(failure.what()));
  }
  return 0;
}
