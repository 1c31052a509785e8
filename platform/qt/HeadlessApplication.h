#pragma once

#include <QGuiApplication>

#include <memory>
#include <string>

namespace charcell {

// In a program without an application object (a command line, a Python
// module), Qt's diagnostics are kept off standard error: Qt reports the
// environment it finds (no XDG_RUNTIME_DIR when run as root, from cron or in
// CI), and a tool in a pipeline must not. A fatal message, which ends the
// process, still gets through, after the program's name. A program with its
// own application object (the window) keeps Qt's way.
void KeepQtQuietWithoutApplication();

// Without an application object, Qt takes the first thread that uses it for
// its main thread, and once that thread has ended, Qt's own clean-up at the
// program's exit reads the thread's freed data: the heap was corrupted at the
// end of a batch whose worker thread had been the first to decode a PNG. A
// thread of this library's takes that place first and never ends. A program
// with its own application object keeps its main thread.
void GiveQtAMainThreadWithoutApplication();

// A QGuiApplication for a program without a window, on the offscreen
// platform unless QT_QPA_PLATFORM names another.
class HeadlessApplication {
 public:
  explicit HeadlessApplication(const std::string& programName);

 private:
  // Qt keeps argc and argv for the application's lifetime.
  std::string name_;
  int argc_ = 1;
  char* argv_[2] = {nullptr, nullptr};
  std::unique_ptr<QGuiApplication> application_;
};

}  // namespace charcell
