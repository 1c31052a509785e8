#pragma once

#include "platform/Bitmap.h"
#include "platform/ChartPainter.h"

#include <string>
#include <vector>

namespace charcell {

// What a decoding through Qt's image readers came to.
enum class QtDecoding { Decoded, NoReader, TooLarge, NotValid };

struct QtDecoded {
  QtDecoding outcome = QtDecoding::NoReader;
  int width = 0;   // the size the reader announced; for TooLarge
  int height = 0;
  std::string reason;  // for NotValid, when the program found it: what is wrong
  Bitmap picture;      // for Decoded
};

// The services of libcharcell-qt, the part of the platform that needs Qt GUI.
// Both sides are built together by one compiler, so C++ types pass between
// them; failures come back as values, never as exceptions.
struct QtGuiFunctions {
  // Bytes of a picture in the given format, or of whatever format the
  // content shows when the format is "".
  QtDecoded (*decode)(const std::string& bytes, const char* format);
  // The formats Qt's readers decode, lower case, without a dot.
  std::vector<std::string> (*readerFormats)();
  Bitmap (*paintLineChart)(const LineChart& chart, int width, int height);
  // Qt GUI's application object for a program without a window; nullptr
  // when one is there already.
  void* (*startApplication)(const char* programName);
  void (*stopApplication)(void* application);
};

// What a program and the library it loads must agree on, for the functions
// above pass C++ types between them: change the number with any change to
// them or to the types they pass. The size of the table goes with it, so
// that a forgotten change is still seen where the table grew or shrank.
inline constexpr int kQtGuiInterface = 3;
inline std::string QtGuiInterfaceText() {
  return "interface " + std::to_string(kQtGuiInterface) + "." + std::to_string(sizeof(QtGuiFunctions));
}

}  // namespace charcell

// The library's two entries: the interface it was built with, asked first,
// and the functions.
extern "C" const char* charcell_qt_gui_interface();
extern "C" const charcell::QtGuiFunctions* charcell_qt_gui_functions();
