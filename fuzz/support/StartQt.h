#pragma once

namespace charcell::fuzz {

// The application object the command line would make, made once for the
// whole run: a widget application on the offscreen platform when charts may
// be drawn, a core one otherwise; Qt's diagnostics stay off the fuzzer's log.
void StartQt(bool drawsCharts);

}  // namespace charcell::fuzz
