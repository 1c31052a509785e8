#include "platform/qt/HeadlessApplication.h"

#include <QThread>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <future>
#include <thread>

namespace charcell {

void KeepQtQuietWithoutApplication() {
  if (QCoreApplication::instance()) return;
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtFatalMsg) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, qPrintable(message));
  });
}

void GiveQtAMainThreadWithoutApplication() {
  if (QCoreApplication::instance()) return;
  std::promise<void> adopted;
  std::future<void> done = adopted.get_future();
  std::thread([adopted = std::move(adopted)]() mutable {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);  // the program's signals go to its own threads
    QThread::currentThread();                    // Qt adopts this thread, the first it sees
    adopted.set_value();
    for (;;) pause();
  }).detach();
  done.wait();
}

HeadlessApplication::HeadlessApplication(const std::string& programName) : name_(programName) {
  argv_[0] = name_.data();
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  application_ = std::make_unique<QGuiApplication>(argc_, argv_);
}

}  // namespace charcell
