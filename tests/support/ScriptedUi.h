#pragma once

#include "app/Ui.h"

#include <deque>
#include <string>
#include <vector>

namespace charcell {

// A Ui whose dialogs answer from a queue set in advance and whose message boxes
// are recorded instead of shown. A dialog with no answer queued is cancelled.
class ScriptedUi : public Ui {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void ShowError(const std::string& text) override { errors.push_back(text); }
  std::optional<FileChoice> ExecuteOpenDialog() override { return next(openAnswers); }
  std::optional<FileChoice> ExecuteSaveDialog() override { return next(saveAnswers); }
  void SetOpenFolder(const std::string& folder) override { openFolder = folder; }
  std::optional<std::string> ChooseFolder(const std::string&) override {
    if (folderAnswers.empty()) return std::nullopt;
    auto answer = folderAnswers.front();
    folderAnswers.pop_front();
    return answer;
  }

  std::deque<std::optional<FileChoice>> openAnswers;
  std::deque<std::optional<FileChoice>> saveAnswers;
  std::deque<std::string> folderAnswers;
  std::string openFolder;
  std::vector<std::string> messages;
  std::vector<std::string> errors;

 private:
  static std::optional<FileChoice> next(std::deque<std::optional<FileChoice>>& answers) {
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

}  // namespace charcell
