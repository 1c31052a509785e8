#include "app/ZoomWindow.h"

#include "app/GreyHistogram.h"
#include "app/ZoomView.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace charcell {
namespace {

constexpr int kFirstSide = 400;

// A whole factor that brings the picture near the first side, or for a
// picture larger than that, the one that fits it into it.
double FirstFactor(QSize picture) {
  const int longer = std::max(picture.width(), picture.height());
  return longer > kFirstSide ? double(kFirstSide) / longer : double(kFirstSide / longer);
}

}  // namespace

ZoomWindow::ZoomWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      caption_(new QLabel(this)),
      scroll_(new QScrollArea(this)),
      view_(new ZoomView),
      levelsCaption_(new QLabel("格子的灰階分布", this)),
      histogram_(new GreyHistogram(this)),
      statusBar_(new QStatusBar(this)),
      pixelReadout_(new QLabel(this)) {
  setWindowTitle("放大檢視");
  scroll_->setWidget(view_);
  scroll_->setBackgroundRole(QPalette::Dark);
  levelsCaption_->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(caption_);
  layout->addWidget(scroll_, 1);
  layout->addWidget(levelsCaption_);
  layout->addWidget(histogram_);
  statusBar_->setSizeGripEnabled(false);
  statusBar_->addWidget(pixelReadout_, 1);
  layout->addWidget(statusBar_);
  resize(520, 640);
  connect(view_, &ZoomView::ZoomedAbout, this, &ZoomWindow::KeepUnderPointer);
  connect(view_, &ZoomView::PixelHovered, pixelReadout_, &QLabel::setText);
}

void ZoomWindow::ShowCaption(const QString& viewName, const QImage& picture) {
  caption_->setText(QString("%1：%2 x %3").arg(viewName).arg(picture.width()).arg(picture.height()));
  pixelReadout_->clear();
}

void ZoomWindow::UpdatePicture(const QString& viewName, const QImage& picture) {
  if (picture.size() != view_->picture().size()) {
    ShowPicture(viewName, picture);
    return;
  }
  ShowCaption(viewName, picture);
  view_->SetPicture(picture);
}

void ZoomWindow::ShowPicture(const QString& viewName, const QImage& picture) {
  ShowCaption(viewName, picture);
  view_->SetPicture(picture);
  if (!picture.isNull()) view_->SetFactor(FirstFactor(picture.size()));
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
