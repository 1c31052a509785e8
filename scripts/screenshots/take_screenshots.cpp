// Takes the window's screenshots in docs/ from the real window, driven as a
// user drives it: it draws its pictures, opens them, presses the buttons and
// grabs what the window shows. Run by scripts/screenshots.sh under Xvfb.
#include "app/PictureDialog.h"
#include "app/QtUi.h"
#include "app/TForm1.h"
#include "app/WindowLanguage.h"
#include "app/ZoomView.h"
#include "app/ZoomWindow.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFile>
#include <QFileSystemModel>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QWheelEvent>

#include <cstdio>
#include <memory>

namespace {

using charcell::TForm1;

// Dark ink on slightly uneven grey paper, as a scanned character is (grey,
// so that the Otsu box, which reads one colour, and the zoom window agree):
// the character drawn in a CJK face at the height asked.
QImage CharacterPhoto(int width, int height, const QString& character, int pixelSize) {
  QImage picture(width, height, QImage::Format_RGB32);
  QRandomGenerator noise(7);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int shade = 214 + (x * 3 + y * 5) % 13 + static_cast<int>(noise.bounded(12));
      picture.setPixel(x, y, qRgb(shade, shade, shade));
    }
  QPainter painter(&picture);
  QFont font("WenQuanYi Micro Hei");
  font.setPixelSize(pixelSize);
  painter.setFont(font);
  painter.setPen(QColor(32, 32, 32));
  painter.drawText(picture.rect(), Qt::AlignCenter, character);
  return picture;
}

QString Save(const QImage& picture, const QTemporaryDir& dir, const QString& name) {
  const QString path = dir.filePath(name);
  if (!picture.save(path)) std::fprintf(stderr, "take_screenshots: cannot write %s\n", qPrintable(path));
  return path;
}

void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

bool Write(const QImage& shot, const QString& folder, const QString& name) {
  const QString path = QDir(folder).filePath(name);
  if (shot.save(path)) return true;
  std::fprintf(stderr, "take_screenshots: cannot write %s\n", qPrintable(path));
  return false;
}

// The main window beside the zoom window, as they stand on the screen.
QImage SideBySide(QWidget& left, QWidget& right) {
  const QPixmap a = left.grab(), b = right.grab();
  QImage both(a.width() + b.width() + 8, std::max(a.height(), b.height()), QImage::Format_RGB32);
  both.fill(Qt::black);
  QPainter painter(&both);
  painter.drawPixmap(0, 0, a);
  painter.drawPixmap(a.width() + 8, 0, b);
  return both;
}

// The main window on a workspace of its own, shown as the program shows it.
struct ShownWindow {
  ShownWindow() {
    ui.SetParent(&form);
    form.show();
  }
  std::unique_ptr<charcell::Workspace> workspace = charcell::Workspace::Create();
  charcell::QtUi ui;
  TForm1 form{*workspace, ui};
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTranslator translator;
  charcell::SpeakTraditionalChinese(app, translator);
  if (argc != 2) {
    std::fprintf(stderr, "usage: take_screenshots FOLDER\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  QTemporaryDir pictures;
  bool written = true;

  // A character normalised, binarised at Otsu's proposal ("套用 Otsu" writes
  // it into the Otsu box), measured and its chain code walked: everything the
  // window shows of one character.
  {
    ShownWindow shown;
    TForm1& form = shown.form;
    form.OpenPicture(Save(CharacterPhoto(160, 240, "永", 150), pictures, "character.bmp"));
    form.Button2->click();
    form.applyOtsuButton->click();
    form.Button1->click();
    form.Button4->click();
    Settle();
    written &= Write(form.grab().toImage(), folder, "window-measured.png");
  }
  // A photo far larger than the first view, fitted into it.
  {
    ShownWindow shown;
    TForm1& form = shown.form;
    form.OpenPicture(Save(CharacterPhoto(2000, 3000, "永", 1800), pictures, "photo.bmp"));
    Settle();
    written &= Write(form.grab().toImage(), folder, "window-large-photo.png");
  }
  // A 5 x 5 picture, enlarged pixel for pixel.
  {
    ShownWindow shown;
    TForm1& form = shown.form;
    QImage tiny(5, 5, QImage::Format_RGB32);
    tiny.fill(Qt::white);
    for (int i = 0; i < 5; ++i) {
      tiny.setPixel(i, i, qRgb(20, 20, 20));
      tiny.setPixel(2, i, qRgb(120, 40, 40));
    }
    form.OpenPicture(Save(tiny, pictures, "tiny.bmp"));
    Settle();
    written &= Write(form.grab().toImage(), folder, "window-tiny-picture.png");
  }
  // The zoom window on the cell, with its grey levels: the threshold the
  // cell was binarised at in red, Otsu's proposal for those levels in blue;
  // "Otsu" pressed before binarising, as it weighs the second view's picture.
  // The wheel turned in once and out twice, and the mouse over a pixel of
  // the stroke, which the zoom window's status bar names.
  {
    ShownWindow shown;
    TForm1& form = shown.form;
    form.OpenPicture(Save(CharacterPhoto(46, 90, "永", 40), pictures, "cell.png"));
    form.Button2->click();
    form.Button5->click();
    form.ScrollBar1->setValue(110);
    form.ShowZoom(2);
    charcell::ZoomView* view = form.zoomWindow()->view();
    for (const int notches : {1, -1, -1}) {
      const QPointF at(1, 1);
      QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(view, &wheel);
    }
    const QPointF pixel((23 + 0.5) * view->factor(), (45 + 0.5) * view->factor());
    QMouseEvent move(QEvent::MouseMove, pixel, view->mapToGlobal(pixel), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    Settle();
    written &= Write(SideBySide(form, *form.zoomWindow()), folder, "window-zoom-histogram.png");
  }
  // The open dialog on a folder of scans of about a megabyte each: the sizes
  // and the kinds shown whole, beside the preview of the chosen one.
  {
    QTemporaryDir scans;
    const QImage scan = CharacterPhoto(600, 580, "永", 500);
    for (const char* name : {"scan-0001.bmp", "scan-0002.bmp", "scan-0003.bmp"}) Save(scan, scans, name);
    Save(CharacterPhoto(160, 240, "字", 150), scans, "character.png");
    charcell::PictureDialog dialog(charcell::PictureDialog::Kind::Open, nullptr);
    dialog.setViewMode(QFileDialog::Detail);
    QEventLoop listed;
    QObject::connect(dialog.findChild<QFileSystemModel*>(), &QFileSystemModel::directoryLoaded, &listed,
                     &QEventLoop::quit);
    QTimer::singleShot(5000, &listed, &QEventLoop::quit);
    dialog.setDirectory(scans.path());
    dialog.show();
    listed.exec();
    // A click on the file: it becomes the current one, and the preview shows it.
    auto* details = dialog.findChild<QTreeView*>("treeView");
    const QModelIndex chosen = dialog.findChild<QFileSystemModel*>()->index(scans.filePath("scan-0001.bmp"));
    if (details != nullptr) details->setCurrentIndex(chosen);
    QThreadPool::globalInstance()->waitForDone();
    Settle();
    written &= Write(dialog.grab().toImage(), folder, "window-open-dialog.png");
  }
  return written ? 0 : 1;
}
