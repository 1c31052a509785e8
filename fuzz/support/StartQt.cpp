#include "support/StartQt.h"

#include "platform/QtGuiLibrary.h"

// Fontconfig, which Qt asks for fonts when the charts are drawn, keeps its
// cache until the process ends; that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace charcell::fuzz {

void StartQt() {
  static const HeadlessQtGui application("charcell-fuzz");
}

}  // namespace charcell::fuzz
