#include "app/PictureDialog.h"

#include "app/OpenEntries.h"
#include "app/PicturePreview.h"
#include "pictures/PictureEntries.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace charcell {
namespace {

// Qt separates the patterns of one entry by blanks. The open dialog's "All"
// entry also offers what Qt's image readers read, which opening takes there.
QStringList FilterTexts(PictureDialog::Kind kind) {
  QStringList texts;
  for (const auto& filter : kPictureFilters) {
    const bool openAll = kind == PictureDialog::Kind::Open && &filter == &kPictureFilters[kAllPicturesEntry - 1];
    QString patterns = QString::fromLatin1(openAll ? kOpenAllPatterns : filter.patterns);
    patterns.replace(';', ' ');
    texts << QStringLiteral("%1 (%2)").arg(QString::fromLatin1(filter.description), patterns);
  }
  if (kind == PictureDialog::Kind::Open) texts << ReadableKindEntries();
  return texts;
}

}  // namespace

PictureDialog::PictureDialog(Kind kind, QWidget* parent) : QFileDialog(parent), preview_(new QLabel(this)) {
  setOption(QFileDialog::DontUseNativeDialog);
  if (kind == Kind::Open) {
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::AnyFile);  // a typed name need not exist
  } else {
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setOption(QFileDialog::DontConfirmOverwrite);
  }
  setNameFilters(FilterTexts(kind));
  selectNameFilter(nameFilters().front());

  preview_->setObjectName("preview");
  preview_->setFixedSize(160, 160);
  preview_->setAlignment(Qt::AlignCenter);
  preview_->setFrameShape(QFrame::StyledPanel);
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) grid->addWidget(preview_, 1, 3, 3, 1);
  connect(this, &QFileDialog::currentChanged, this, &PictureDialog::ShowPreview);
  connect(&decoding_, &QFutureWatcher<QImage>::finished, this, &PictureDialog::PreviewDecoded);
}

std::optional<FileChoice> PictureDialog::Execute() {
  if (exec() != QDialog::Accepted || selectedFiles().isEmpty()) return std::nullopt;
  const int entry = static_cast<int>(nameFilters().indexOf(selectedNameFilter())) + 1;
  return FileChoice{selectedFiles().front().toStdString(), entry < 1 ? 1 : entry};
}

void PictureDialog::ShowPreview(const QString& path) {
  wantedPath_ = path;
  preview_->clear();
  if (!decodingPath_) DecodePreview(path);
}

void PictureDialog::DecodePreview(const QString& path) {
  decodingPath_ = path;
  decoding_.setFuture(QtConcurrent::run(PreviewPicture, path, preview_->size()));
}

void PictureDialog::PreviewDecoded() {
  const QString decoded = *std::exchange(decodingPath_, std::nullopt);
  if (decoded != wantedPath_) {
    DecodePreview(wantedPath_);
    return;
  }
  const QImage image = decoding_.result();
  if (!image.isNull()) preview_->setPixmap(QPixmap::fromImage(image));
}

}  // namespace charcell
