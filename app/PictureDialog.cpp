#include "app/PictureDialog.h"

#include "app/OpenEntries.h"
#include "app/PicturePreview.h"
#include "pictures/PictureEntries.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMimeDatabase>
#include <QPixmap>
#include <QRegularExpression>
#include <QStyle>
#include <QTreeView>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <iterator>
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
  if (auto* details = findChild<QTreeView*>("treeView")) {
    details->header()->setSectionResizeMode(kSizeColumn, QHeaderView::ResizeToContents);
    details->header()->setSectionResizeMode(kTypeColumn, QHeaderView::ResizeToContents);
    details->header()->setSectionResizeMode(kDateColumn, QHeaderView::ResizeToContents);
  }
  connect(this, &QFileDialog::currentChanged, this, &PictureDialog::ShowPreview);
  connect(&decoding_, &QFutureWatcher<QImage>::finished, this, &PictureDialog::PreviewDecoded);
}

// Qt's dialog sizes its size and type columns for "128.88 GB" and
// "mp3Folder" and opens 588 pixels wide, of which the preview takes 160: a
// size such as "1,023.4 KiB" was cut to "1,0…KiB", a type such as "Windows BMP
// image" to "Wind…". Those columns and the dates' take the width of what
// they list (a date's seconds went past the last column's own width), and on
// the dialog's first showing, once its parts have their places, it widens
// until the detail view's columns fit beside the preview for the largest
// size below a megabyte, the longest name of the kinds it offers and a date.
void PictureDialog::showEvent(QShowEvent* event) {
  QFileDialog::showEvent(event);
  if (widened_) return;
  widened_ = true;
  auto* details = findChild<QTreeView*>("treeView");
  if (details == nullptr) return;
  QHeaderView* header = details->header();
  const QFontMetrics metrics = details->fontMetrics();
  const int margins = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 8;
  const QLocale locale = QLocale::system();
  int kindWidth = 0;
  const QMimeDatabase mimes;
  static const QRegularExpression pattern(R"(\*(\.\w+))");
  for (const QString& entry : nameFilters())
    for (auto found = pattern.globalMatch(entry); found.hasNext();)
      kindWidth = std::max(kindWidth, metrics.horizontalAdvance(
                                          mimes.mimeTypeForFile("a" + found.next().captured(1),
                                                                QMimeDatabase::MatchExtension).comment()));
  const int widest[] = {
      header->sectionSize(0),
      metrics.horizontalAdvance(locale.formattedDataSize(1024 * 1024 - 1)) + margins,
      kindWidth + margins,
      metrics.horizontalAdvance(locale.toString(QDateTime({2024, 12, 31}, {23, 59}), QLocale::ShortFormat)) +
          margins,
  };
  int needed = 0;
  for (int column = 0; column < header->count() && column < int(std::size(widest)); ++column)
    needed += std::max(widest[column], header->sectionSizeHint(column));
  const int lacking = needed - details->viewport()->width();
  if (lacking > 0) resize(width() + lacking, height());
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
  emit PreviewSettled(decoded);
}

}  // namespace charcell
