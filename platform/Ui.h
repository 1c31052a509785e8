#pragma once

#include <optional>
#include <string>

namespace charcell {

// What a picture dialog returns when the user confirms it.
struct FileChoice {
  std::string path;  // the full path, as the dialog gives it
  int entry = 1;     // the file-type entry selected, 1-based
};

// The file-type entries of both picture dialogs, in their order.
struct PictureFilter {
  const char* description;
  const char* patterns;
};
inline constexpr PictureFilter kPictureFilters[] = {
    {"All", "*.jpg;*.jpeg;*.bmp;*.ico;*.emf;*.wmf"},
    {"JPEG Image File", "*.jpg"},
    {"JPEG Image File", "*.jpeg"},
    {"Bitmaps", "*.bmp"},
    {"Icons", "*.ico"},
    {"Enhanced Metafiles", "*.emf"},
    {"Metafiles", "*.wmf"},
};

// The modal conversations a command may hold with the user. The window shows
// real boxes and dialogs; tests and the command line answer them from a script.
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
};

}  // namespace charcell
