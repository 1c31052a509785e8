#pragma once

#include "app/Ui.h"

#include <QFileDialog>
#include <QFutureWatcher>
#include <QImage>

#include <optional>

class QLabel;

namespace charcell {

// A picture file dialog with the seven file-type entries and a preview of the
// chosen picture beside the file list. It remembers the entry last selected,
// as one dialog object of the window does. The preview is decoded on a worker
// thread, one file at a time, so that no file can hold the dialog; files
// passed over while one decodes are never decoded.
class PictureDialog : public QFileDialog {
  Q_OBJECT
 public:
  enum class Kind { Open, Save };
  PictureDialog(Kind kind, QWidget* parent);

  std::optional<FileChoice> Execute();

  // The detail view's columns of the files' sizes, kinds and dates.
  static constexpr int kSizeColumn = 1;
  static constexpr int kTypeColumn = 2;
  static constexpr int kDateColumn = 3;

 signals:
  // The preview has caught up with the file last chosen, `path`: it shows
  // that picture, or nothing where the window would refuse the file.
  void PreviewSettled(const QString& path);

 private:
  void showEvent(QShowEvent* event) override;
  void ShowPreview(const QString& path);
  void DecodePreview(const QString& path);
  void PreviewDecoded();

  QLabel* preview_;
  QFutureWatcher<QImage> decoding_;
  std::optional<QString> decodingPath_;  // the file being decoded, if any
  QString wantedPath_;                   // the file the preview should show
  bool widened_ = false;
};

}  // namespace charcell
