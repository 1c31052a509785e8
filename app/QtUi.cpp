#include "app/QtUi.h"

#include <QApplication>
#include <QMessageBox>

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
  return open_->Execute();
}

std::optional<FileChoice> QtUi::ExecuteSaveDialog() {
  if (!save_) save_ = std::make_unique<PictureDialog>(PictureDialog::Kind::Save, parent_);
  return save_->Execute();
}

}  // namespace charcell
