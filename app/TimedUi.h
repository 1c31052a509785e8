#pragma once

#include "app/Ui.h"

#include <QElapsedTimer>
#include <QScopeGuard>

namespace charcell {

// Another Ui's conversations, with the time spent in them counted: the time
// a person takes over a dialog or a message box is not the command's.
class TimedUi : public Ui {
 private:
  template <typename Conversation>
  auto Timed(Conversation conversation) -> decltype(conversation()) {
    QElapsedTimer timer;
    timer.start();
    const auto count = qScopeGuard([&] { conversationNs_ += timer.nsecsElapsed(); });
    return conversation();
  }

 public:
  explicit TimedUi(Ui& ui) : ui_(ui) {}

  void ShowMessage(const std::string& text) override { Timed([&] { ui_.ShowMessage(text); }); }
  void ShowError(const std::string& text) override { Timed([&] { ui_.ShowError(text); }); }
  std::optional<FileChoice> ExecuteOpenDialog() override { return Timed([&] { return ui_.ExecuteOpenDialog(); }); }
  std::optional<FileChoice> ExecuteSaveDialog() override { return Timed([&] { return ui_.ExecuteSaveDialog(); }); }
  void SetOpenFolder(const std::string& folder) override { ui_.SetOpenFolder(folder); }
  std::optional<std::string> ChooseFolder(const std::string& start) override {
    return Timed([&] { return ui_.ChooseFolder(start); });
  }

  // All the time spent in the conversations so far; a command takes the
  // difference over its run.
  qint64 ConversationNanoseconds() const { return conversationNs_; }

 private:
  Ui& ui_;
  qint64 conversationNs_ = 0;
};

}  // namespace charcell
