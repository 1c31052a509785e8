#include "app/ZoomWindow.h"

#include "app/GreyHistogram.h"
#include "app/ZoomView.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace charcell {
namespace {

constexpr int kFirstSide = 400;

}  // namespace

ZoomWindow::ZoomWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      caption_(new QLabel(this)),
      scroll_(new QScrollArea(this)),
      view_(new ZoomView),
      levelsCaption_(new QLabel("格子的灰階分布", this)),
      histogram_(new GreyHistogram(this)) {
  setWindowTitle("放大檢視");
  scroll_->setWidget(view_);
  scroll_->setBackgroundRole(QPalette::Dark);
  levelsCaption_->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption_);
  layout->addWidget(scroll_, 1);
  layout->addWidget(levelsCaption_);
  layout->addWidget(histogram_);
  resize(520, 640);
  connect(view_, &ZoomView::ZoomedAbout, this, &ZoomWindow::KeepUnderPointer);
}

void ZoomWindow::UpdatePicture(const QString& viewName, const QImage& picture) {
  caption_->setText(QString("%1：%2 x %3").arg(viewName).arg(picture.width()).arg(picture.height()));
  view_->SetPicture(picture);
}

void ZoomWindow::ShowPicture(const QString& viewName, const QImage& picture) {
  UpdatePicture(viewName, picture);
  if (!picture.isNull()) {
    const int longer = std::max(picture.width(), picture.height());
    view_->SetFactor(longer > kFirstSide ? double(kFirstSide) / longer : double(kFirstSide / longer));
  }
}

void ZoomWindow::ShowGreyLevels(const QString& caption, const GreyLevelCounts& counts, std::optional<int> threshold,
                                std::optional<int> proposal) {
  levelsCaption_->setText(caption);
  histogram_->Show(counts, threshold, proposal);
}

QString ZoomWindow::greyLevelsCaption() const { return levelsCaption_->text(); }

void ZoomWindow::KeepUnderPointer(QPointF pictureSpot, QPointF pointerInViewport) {
  const QPointF spot = pictureSpot * view_->factor();
  scroll_->horizontalScrollBar()->setValue(static_cast<int>(std::lround(spot.x() - pointerInViewport.x())));
  scroll_->verticalScrollBar()->setValue(static_cast<int>(std::lround(spot.y() - pointerInViewport.y())));
}

}  // namespace charcell
