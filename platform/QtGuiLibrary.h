#pragma once

#include "platform/QtGuiFunctions.h"

#include <string>

namespace charcell {

// The services of libcharcell-qt. A program that never reads a picture of
// another kind than its own decoders' (BMP, JPEG) and draws no chart never
// loads Qt GUI: loading it and the libraries it pulls in costs a command-line
// run more than all its other work on one picture. The library is loaded on
// first use, from a place relative to the program's (or Python module's) own
// folder (see CHARCELL_QT_LIBRARY_PLACES); when it cannot be, this throws a
// Failure that says why.
const QtGuiFunctions& QtGui();

// Qt GUI's application object for a program without a window, which the
// chart painter needs for its fonts; on the offscreen platform unless
// QT_QPA_PLATFORM names another. Qt's own diagnostics are kept off standard
// error, except a fatal one, which is shown after the program's name. Make
// it on the main thread, before any chart is drawn; a program that has its
// own application object (the window) needs none.
class HeadlessQtGui {
 public:
  explicit HeadlessQtGui(const std::string& programName);
  ~HeadlessQtGui();
  HeadlessQtGui(const HeadlessQtGui&) = delete;
  HeadlessQtGui& operator=(const HeadlessQtGui&) = delete;

 private:
  void* application_;
};

}  // namespace charcell
