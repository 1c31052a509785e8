// libcharcell-qt: the part of the platform that needs Qt GUI, loaded by the
// programs when they first need it.
#include "platform/QtGuiFunctions.h"
#include "platform/qt/HeadlessApplication.h"
#include "platform/qt/LineChartDrawing.h"
#include "platform/qt/QtReaders.h"

#include <mutex>

namespace charcell {
namespace {

// Before Qt is first used through this library; not at loading, so that a
// program that loads it to make its application object keeps its main thread.
void BeforeQtIsUsed() {
  static std::once_flag once;
  std::call_once(once, GiveQtAMainThreadWithoutApplication);
}

QtDecoded Decode(const std::string& bytes, const char* format) {
  BeforeQtIsUsed();
  return DecodeWithQtReaders(bytes, format);
}

std::vector<std::string> ReaderFormats() {
  BeforeQtIsUsed();
  return QtReaderFormatNames();
}

Bitmap PaintChart(const LineChart& chart, int width, int height) {
  BeforeQtIsUsed();
  return DrawLineChart(chart, width, height);
}

void* StartApplication(const char* programName) {
  if (QCoreApplication::instance()) return nullptr;
  return new HeadlessApplication(programName);
}

void StopApplication(void* application) { delete static_cast<HeadlessApplication*>(application); }

constexpr QtGuiFunctions kFunctions{Decode, ReaderFormats, PaintChart, StartApplication, StopApplication};

}  // namespace
}  // namespace charcell

extern "C" __attribute__((visibility("default"))) const char* charcell_qt_gui_interface() {
  static const std::string text = charcell::QtGuiInterfaceText();
  return text.c_str();
}

extern "C" __attribute__((visibility("default"))) const charcell::QtGuiFunctions* charcell_qt_gui_functions() {
  charcell::KeepQtQuietWithoutApplication();
  return &charcell::kFunctions;
}
