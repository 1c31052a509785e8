#include "app/QtUi.h"
#include "app/TForm1.h"
#include "platform/Failure.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTranslator>

namespace {

// Qt's own texts (the file dialogs, the message boxes' buttons) in the
// window's language, when Qt's translations are installed.
void LoadQtTranslations(QApplication& app, QTranslator& translator) {
  const QLocale traditionalChinese(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
  QLocale::setDefault(traditionalChinese);
  if (translator.load(traditionalChinese, "qt", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&translator);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("charcell");
  QApplication::setOrganizationName("charcell");
  QTranslator translator;
  LoadQtTranslations(app, translator);
  QSettings settings;
  auto workspace = charcell::Workspace::Create();
  charcell::QtUi ui;
  try {
    charcell::TForm1 form(*workspace, ui, {}, &settings);
    ui.SetParent(&form);
    form.show();
    form.OpenArguments(QApplication::arguments());
    QApplication::exec();
  } catch (const std::exception& failure) {
    ui.ShowError(charcell::ErrorBoxText(failure.what()));
  }
  return 0;
}
