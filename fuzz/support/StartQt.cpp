#include "support/StartQt.h"

#include "cli/QtApplication.h"

// Fontconfig, which Qt asks for fonts when the charts are drawn, keeps its
// cache until the process ends; that is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace charcell::fuzz {

void StartQt(bool drawsCharts) {
  // Qt keeps argc and argv for the application's lifetime.
  static int argc = 1;
  static char name[] = "charcell-fuzz";
  static char* argv[] = {name, nullptr};
  static const auto application = MakeQtApplication(argc, argv, drawsCharts);
}

}  // namespace charcell::fuzz
