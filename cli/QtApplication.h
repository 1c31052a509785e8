#pragma once

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

namespace charcell {

// Whether a command line draws the chart pictures of the feature files,
// which is the only thing the command line does that needs Qt GUI (for the
// fonts of the chart painter).
bool DrawsCharts(const std::vector<std::string>& args);

// The application object the run needs: a core application when nothing is
// drawn (no display), otherwise a GUI application on the offscreen platform. Qt's own diagnostics are kept off standard error,
// which carries only the program's messages. Qt keeps argc and argv for the
// application's lifetime; pass the program's name alone, argc 1.
std::unique_ptr<QCoreApplication> MakeQtApplication(int& argc, char** argv, bool drawsCharts);

}  // namespace charcell
