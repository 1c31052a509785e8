#include "app/QtUi.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <utility>

namespace charcell {

QtUi::QtUi(QWidget* parent) : parent_(parent) {}

void QtUi::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), QString::fromStdString(text),
                  QMessageBox::Ok, parent_);
  box.exec();
}

void QtUi::ShowError(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), QString::fromStdString(text),
                  QMessageBox::Ok, parent_);
  box.exec();
}

std::optional<FileChoice> QtUi::ExecuteOpenDialog() {
  if (!open_) open_ = std::make_unique<PictureDialog>(PictureDialog::Kind::Open, parent_);
  if (!openFolder_.isEmpty()) open_->setDirectory(std::exchange(openFolder_, QString()));
  return open_->Execute();
}

std::optional<FileChoice> QtUi::ExecuteSaveDialog() {
  if (!save_) save_ = std::make_unique<PictureDialog>(PictureDialog::Kind::Save, parent_);
  return save_->Execute();
}

void QtUi::SetOpenFolder(const std::string& folder) { openFolder_ = QString::fromStdString(folder); }

std::optional<std::string> QtUi::ChooseFolder(const std::string& start) {
  const QString folder = QFileDialog::getExistingDirectory(parent_, "特徵檔資料夾", QString::fromStdString(start));
  if (folder.isEmpty()) return std::nullopt;
  return folder.toStdString();
}

}  // namespace charcell
