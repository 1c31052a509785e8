#include "app/PictureDialog.h"
#include "platform/qt/BitmapImage.h"
#include "platform/JpegCodec.h"
#include "platform/PictureLimits.h"
#include "support/ProgressiveJpeg.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTreeView>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace charcell {
namespace {

using charcell::testing::TempDir;
using charcell::testing::WriteFileBytes;

class PreviewTest : public ::testing::Test {
 protected:
  PreviewTest() : dialog_(PictureDialog::Kind::Open, nullptr), preview_(dialog_.findChild<QLabel*>("preview")) {
    // The dialog lists its folder on a thread of its own and, once it has,
    // may announce a current file itself; let that pass before a test chooses.
    if (auto* model = dialog_.findChild<QFileSystemModel*>()) {
      QEventLoop loop;
      QObject::connect(model, &QFileSystemModel::directoryLoaded, &loop, &QEventLoop::quit);
      QTimer::singleShot(2000, &loop, &QEventLoop::quit);
      loop.exec();
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
  }

  QString Plain(const std::string& name, QRgb colour) {
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = QString::fromStdString((dir_ / name).string());
    EXPECT_TRUE(image.save(path, "BMP"));
    return path;
  }

  QString File(const std::string& name, const std::string& bytes) {
    WriteFileBytes(dir_ / name, bytes);
    return QString::fromStdString((dir_ / name).string());
  }

  void Choose(const QString& path) { emit dialog_.currentChanged(path); }

  // Runs the event loop until the preview has caught up with `path`. A
  // decoding may end, and start the next, at any moment on its thread, so
  // only the dialog can say when it has settled.
  void WaitForPreviewOf(const QString& path) {
    QEventLoop loop;
    bool settled = false;
    QObject::connect(&dialog_, &PictureDialog::PreviewSettled, &loop, [&](const QString& shown) {
      if (shown != path) return;
      settled = true;
      loop.quit();
    });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(settled) << "the preview never settled on " << path.toStdString();
  }

  // The colour in the middle of the preview, or 0 when it shows nothing.
  QRgb Shown() const {
    if (preview_->pixmap().isNull()) return 0;
    const QImage image = preview_->pixmap().toImage();
    return image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
  }

  TempDir dir_;
  PictureDialog dialog_;
  QLabel* preview_;
};

TEST_F(PreviewTest, DecodesAwayFromTheWindowAndShowsThePictureOnceDone) {
  ASSERT_NE(preview_, nullptr);
  const QString path = Plain("red.bmp", qRgb(250, 0, 0));
  Choose(path);
  EXPECT_TRUE(preview_->pixmap().isNull()) << "decoded while the window waited";
  WaitForPreviewOf(path);
  EXPECT_EQ(Shown(), qRgb(250, 0, 0) & 0xFFFFFF);
  EXPECT_EQ(preview_->pixmap().size(), QSize(160, 80));
}

// The file chosen last is what shows, whatever was still being decoded; files
// the window would refuse show nothing.
TEST_F(PreviewTest, ShowsOnlyTheLastFileChosen) {
  const QString red = Plain("red.bmp", qRgb(250, 0, 0));
  const QString blue = Plain("blue.bmp", qRgb(0, 0, 250));
  QImage grey(40, 20, QImage::Format_RGB32);
  grey.fill(qRgb(128, 128, 128));
  const std::string jpeg = EncodeJpeg(BitmapOfImage(grey));
  struct Case {
    QString first, last;
    QRgb shown;
  };
  const Case cases[] = {
      {red, blue, qRgb(0, 0, 250) & 0xFFFFFF},
      {blue, red, qRgb(250, 0, 0) & 0xFFFFFF},
      {red, File("scans.jpg", testing::ProgressiveJpeg(kMaxJpegScans + 1)), 0},
      {red, File("cut.jpg", jpeg.substr(0, jpeg.size() / 2)), 0},
      {red, File("empty.bmp", ""), 0},
      {red, QString::fromStdString(dir_.path().string()), 0},
  };
  for (const Case& c : cases) {
    Choose(c.first);
    Choose(c.last);
    WaitForPreviewOf(c.last);
    EXPECT_EQ(Shown(), c.shown) << c.last.toStdString();
  }
}


// A folder of pictures of about a megabyte, the size whose text Qt's column
// cut to "1,0…KiB": in both dialogs, shown, every column of the detail view
// shows its texts whole (short names here, as a longer one is cut as in any
// file dialog), and side by side, without scrolling.
TEST(PictureDialogRoom, TheDetailViewShowsEveryColumnWhole) {
  TempDir dir;
  for (const char* name : {"scan-0001.bmp", "scan-0002.jpg", "scan-0003.jpeg"})
    WriteFileBytes(dir / name, std::string(1023 * 1024 + 1000, 'x'));
  for (const auto kind : {PictureDialog::Kind::Open, PictureDialog::Kind::Save}) {
    SCOPED_TRACE(kind == PictureDialog::Kind::Open ? "the open dialog" : "the save dialog");
    PictureDialog dialog(kind, nullptr);
    dialog.setViewMode(QFileDialog::Detail);
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    QEventLoop loop;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    dialog.setDirectory(QString::fromStdString(dir.path().string()));
    dialog.show();
    loop.exec();
    QCoreApplication::processEvents();
    auto* details = dialog.findChild<QTreeView*>("treeView");
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(details->isVisible());
    const QModelIndex folder = model->index(QString::fromStdString(dir.path().string()));
    ASSERT_EQ(model->rowCount(folder), 3) << "the folder was not listed";
    const QString size = model->index(0, PictureDialog::kSizeColumn, folder).data().toString();
    ASSERT_TRUE(size.startsWith("1,02") || size.startsWith("1023") || size.startsWith("1 02")) << size.toStdString();
    QHeaderView* header = details->header();
    for (int column = 0; column < header->count(); ++column) {
      if (header->isSectionHidden(column)) continue;
      EXPECT_GE(header->sectionSize(column), static_cast<QAbstractItemView*>(details)->sizeHintForColumn(column))
          << "column " << column << " is narrower than its texts, such as " << size.toStdString();
    }
    EXPECT_EQ(details->horizontalScrollBar()->maximum(), 0)
        << "the columns, " << header->length() << " pixels, do not fit into " << details->viewport()->width();
    EXPECT_GT(dialog.width(), 588);
  }
}

}  // namespace
}  // namespace charcell
