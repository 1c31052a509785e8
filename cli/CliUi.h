#pragma once

#include "platform/Ui.h"

#include <optional>
#include <ostream>

namespace charcell {

// The command line's side of the conversations: messages become lines on the
// error stream, and a dialog returns the answer its command word put ready.
class CliUi : public Ui {
 public:
  explicit CliUi(std::ostream* messages) : messages_(messages) {}

  void ShowMessage(const std::string& text) override {
    if (messages_) *messages_ << text << '\n';
  }
  void ShowError(const std::string& text) override { ShowMessage(text); }
  std::optional<FileChoice> ExecuteOpenDialog() override { return Take(); }
  std::optional<FileChoice> ExecuteSaveDialog() override { return Take(); }

  void Answer(FileChoice choice) { answer_ = std::move(choice); }

 private:
  std::optional<FileChoice> Take() {
    auto answer = std::move(answer_);
    answer_.reset();
    return answer;
  }

  std::ostream* messages_;
  std::optional<FileChoice> answer_;
};

}  // namespace charcell
