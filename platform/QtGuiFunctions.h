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
  Bitmap picture;  // for Decoded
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

}  // namespace charcell

// The one entry the library exports.
extern "C" const charcell::QtGuiFunctions* charcell_qt_gui_functions();
