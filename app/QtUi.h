#pragma once

#include "app/PictureDialog.h"
#include "app/Ui.h"

#include <memory>

namespace charcell {

// The window's conversations: real modal boxes and picture dialogs.
class QtUi : public Ui {
 public:
  explicit QtUi(QWidget* parent = nullptr);
  // The window the boxes and dialogs belong to, once it exists.
  void SetParent(QWidget* parent) { parent_ = parent; }
  void ShowMessage(const std::string& text) override;
  void ShowError(const std::string& text) override;
  std::optional<FileChoice> ExecuteOpenDialog() override;
  std::optional<FileChoice> ExecuteSaveDialog() override;
  void SetOpenFolder(const std::string& folder) override;
  std::optional<std::string> ChooseFolder(const std::string& start) override;

 private:
  QWidget* parent_;
  std::unique_ptr<PictureDialog> open_;
  std::unique_ptr<PictureDialog> save_;
  QString openFolder_;
};

}  // namespace charcell
