#include "cli/QtApplication.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

namespace charcell {
namespace {

// Qt reports the environment it finds (no XDG_RUNTIME_DIR when run as root,
// from cron or in CI) on standard error; a tool in a pipeline must not.
// Only a fatal message, which ends the process, still gets through.
void DropQtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtFatalMsg) std::fprintf(stderr, "charcell-cli: %s\n", message.toLocal8Bit().constData());
}

}  // namespace

bool DrawsCharts(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "save-features") != args.end() ||
         std::find(args.begin(), args.end(), "--charts") != args.end();
}

std::unique_ptr<QCoreApplication> MakeQtApplication(int& argc, char** argv, bool drawsCharts) {
  qInstallMessageHandler(DropQtMessages);
  if (!drawsCharts) return std::make_unique<QCoreApplication>(argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace charcell
