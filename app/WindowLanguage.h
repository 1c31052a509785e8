#pragma once

class QCoreApplication;
class QTranslator;

namespace charcell {

// Sets the window's language, Traditional Chinese as written in Taiwan, as
// the default locale, and puts Qt's own texts (the file dialogs, the message
// boxes' buttons) into it with the translator, when Qt's translations are
// installed. The translator has to live as long as the application.
void SpeakTraditionalChinese(QCoreApplication& application, QTranslator& translator);

}  // namespace charcell
