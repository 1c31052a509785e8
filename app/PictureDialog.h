#pragma once

#include "app/Ui.h"

#include <QFileDialog>

class QLabel;

namespace charcell {

// A picture file dialog with the seven file-type entries and a preview of the
// chosen picture beside the file list. It remembers the entry last selected,
// as one dialog object of the window does.
class PictureDialog : public QFileDialog {
  Q_OBJECT
 public:
  enum class Kind { Open, Save };
  PictureDialog(Kind kind, QWidget* parent);

  std::optional<FileChoice> Execute();

 private:
  void ShowPreview(const QString& path);

  QLabel* preview_;
};

}  // namespace charcell
