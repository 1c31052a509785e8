#include "app/WindowLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace charcell {

void SpeakTraditionalChinese(QCoreApplication& application, QTranslator& translator) {
  const QLocale traditionalChinese(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
  QLocale::setDefault(traditionalChinese);
  if (translator.load(traditionalChinese, "qt", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    application.installTranslator(&translator);
}

}  // namespace charcell
