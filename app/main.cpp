#include "app/QtUi.h"
#include "app/TForm1.h"
#include "platform/Failure.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("charcell");
  auto workspace = charcell::Workspace::Create();
  charcell::QtUi ui;
  try {
    charcell::TForm1 form(*workspace, ui);
    ui.SetParent(&form);
    form.show();
    QApplication::exec();
  } catch (const std::exception& failure) {
    ui.ShowError(charcell::ErrorBoxText(failure.what()));
  }
  return 0;
}
