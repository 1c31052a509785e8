// Takes the window's screenshots in docs/ from the real window, driven as a
// user drives it: it draws its pictures, opens them, presses the buttons and
// grabs what the window shows. Run by scripts/screenshots.sh under Xvfb.
#include "app/QtUi.h"
#include "app/TForm1.h"
#include "app/ZoomWindow.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>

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
  {
    ShownWindow shown;
    TForm1& form = shown.form;
    form.OpenPicture(Save(CharacterPhoto(46, 90, "永", 40), pictures, "cell.png"));
    form.Button2->click();
    form.Button5->click();
    form.ScrollBar1->setValue(110);
    form.ShowZoom(2);
    Settle();
    written &= Write(SideBySide(form, *form.zoomWindow()), folder, "window-zoom-histogram.png");
  }
  return written ? 0 : 1;
}
