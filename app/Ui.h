#pragma once

#include <optional>
#include <string>

namespace charcell {

// What a picture dialog returns when the user confirms it.
struct FileChoice {
  std::string path;  // the full path, as the dialog gives it
  int entry = 1;     // the file-type entry selected, 1-based (kPictureFilters)
};

// The modal conversations the window holds with its user: real boxes and
// dialogs on screen, answered from a script in the tests.
class Ui {
 public:
  virtual ~Ui() = default;
  // A message box with one OK button; returns once the user has closed it.
  virtual void ShowMessage(const std::string& text) = 0;
  // The application's error box (error icon, one OK button) for a failure
  // that ended a command; the text already carries its full-stop rule.
  virtual void ShowError(const std::string& text) = 0;
  // The open and save picture dialogs; nothing when the user cancels.
  virtual std::optional<FileChoice> ExecuteOpenDialog() = 0;
  virtual std::optional<FileChoice> ExecuteSaveDialog() = 0;
  // The folder the open dialog starts in the next time; empty leaves it be.
  virtual void SetOpenFolder(const std::string& folder) = 0;
  // A folder dialog starting at start; nothing when the user cancels.
  virtual std::optional<std::string> ChooseFolder(const std::string& start) = 0;
};

}  // namespace charcell
