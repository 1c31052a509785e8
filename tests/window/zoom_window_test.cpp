#include "app/GreyHistogram.h"
#include "app/ScreenPlace.h"
#include "app/ShownPicture.h"
#include "app/TForm1.h"
#include "app/ZoomView.h"
#include "app/ZoomWindow.h"
#include "imaging/CellGreyLevels.h"
#include "imaging/GreyLevel.h"
#include "imaging/Otsu.h"
#include "platform/qt/BitmapImage.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

// Sizes in the failures' words, not as bytes.
static void PrintTo(const QSize& size, std::ostream* out) { *out << size.width() << " x " << size.height(); }

namespace charcell {
namespace {

using charcell::testing::TempDir;

std::string Columns(const std::set<int>& columns) {
  std::ostringstream text;
  for (int column : columns) text << column << ' ';
  return columns.empty() ? "no column" : "column(s) " + text.str();
}

// The columns of the picture that hold a pixel of exactly this colour.
std::set<int> ColumnsOf(const QImage& picture, QColor colour) {
  std::set<int> columns;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixelColor(x, y) == colour) columns.insert(x);
  return columns;
}

// At this size the plot is 256 pixels wide from column 1: level L is drawn
// in column 1 + L.
constexpr QSize kHistogramSize(258, 140);
constexpr int kPlotHeight = kHistogramSize.height() - 2 - 16;

QImage Drawn(const GreyLevelCounts& counts, std::optional<int> threshold, std::optional<int> proposal) {
  GreyHistogram histogram;
  histogram.resize(kHistogramSize);
  histogram.Show(counts, threshold, proposal);
  return histogram.grab().toImage();
}

TEST(GreyHistogram, TheThresholdAndProposalLinesStandInTheColumnsOfTheirLevels) {
  GreyLevelCounts counts{};
  counts[40] = 300;
  counts[230] = 3800;
  struct Case {
    std::optional<int> threshold, proposal;
  };
  const Case cases[] = {{77, 160}, {160, 77}, {0, 255}, {255, 0}, {128, std::nullopt}, {std::nullopt, 31}};
  for (const Case& c : cases) {
    const QImage drawn = Drawn(counts, c.threshold, c.proposal);
    const std::set<int> red = ColumnsOf(drawn, Qt::red);
    const std::set<int> blue = ColumnsOf(drawn, Qt::blue);
    const std::set<int> redWanted = c.threshold ? std::set<int>{1 + *c.threshold} : std::set<int>{};
    const std::set<int> blueWanted = c.proposal ? std::set<int>{1 + *c.proposal} : std::set<int>{};
    EXPECT_EQ(red, redWanted) << "the red threshold line (level " << (c.threshold ? *c.threshold : -1)
                              << ") is drawn in " << Columns(red) << "instead of " << Columns(redWanted);
    EXPECT_EQ(blue, blueWanted) << "the blue Otsu line (level " << (c.proposal ? *c.proposal : -1)
                                << ") is drawn in " << Columns(blue) << "instead of " << Columns(blueWanted);
  }
}

// A clean scan's white bin holds most of the cell: on a linear axis the
// strokes' levels would be bars of a pixel or two.
TEST(GreyHistogram, ASmallBinBesideAHugeOneStaysVisibleAndTheChartSaysTheScale) {
  GreyLevelCounts counts{};
  counts[255] = 3990;
  counts[30] = 140;
  counts[120] = 10;
  const QImage drawn = Drawn(counts, std::nullopt, std::nullopt);
  const auto barHeight = [&](int level) {
    int height = 0;
    for (int y = kPlotHeight; y >= 1 && drawn.pixelColor(1 + level, y) == QColor(Qt::darkGray); --y) ++height;
    return height;
  };
  EXPECT_EQ(barHeight(255), kPlotHeight);
  EXPECT_GT(barHeight(30), kPlotHeight / 2) << "the strokes' bin is flattened beside the ground's";
  EXPECT_GT(barHeight(120), kPlotHeight / 4);
  EXPECT_LT(barHeight(120), barHeight(30));
  EXPECT_EQ(barHeight(200), 0);
  GreyHistogram histogram;
  histogram.Show(counts, 90, 100);
  EXPECT_EQ(histogram.Legend(), "門檻 90    Otsu 100    點數為對數刻度");
}

TEST(PlaceOnScreen, MovesAndShrinksAWindowOntoTheAvailableArea) {
  const QRect screen(0, 0, 1280, 1024);
  struct Case {
    QRect wanted, placed;
  };
  const Case cases[] = {
      {{100, 49, 520, 640}, {100, 49, 520, 640}},     // fits: stays
      {{984, 49, 520, 640}, {760, 49, 520, 640}},     // off the right edge
      {{984, 600, 520, 640}, {760, 384, 520, 640}},   // off the right and the bottom
      {{-50, -20, 520, 640}, {0, 0, 520, 640}},       // off the left and the top
      {{300, 100, 1400, 1100}, {0, 0, 1280, 1024}},   // larger than the screen
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceOnScreen(c.wanted, screen), c.placed) << c.wanted.x() << ", " << c.wanted.y();
  // A second screen to the right of the first.
  EXPECT_EQ(PlaceOnScreen({2500, 10, 520, 640}, QRect(1280, 0, 1280, 1024)), QRect(2040, 10, 520, 640));
}

// A picture of the given size whose pixel (x, y) has the bytes of value(x, y).
template <typename Value>
Bitmap PictureOf(int width, int height, Value value) {
  Bitmap picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) picture.ScanLine(y)[3 * x + c] = static_cast<std::uint8_t>(value(x, y, c));
  return picture;
}

TEST(PictureAtSize, EachShownPixelIsTheMeanOfThePixelsItCoversOrACopyOfTheOneItLiesIn) {
  // 4 x 2 to 2 x 1: the means of two 2 x 2 blocks, rounded, each byte on its own.
  const Bitmap blocks = PictureOf(4, 2, [](int x, int y, int c) { return x < 2 ? 10 * (x + 2 * y) + c : 200 + y; });
  QImage halved = PictureAtSize(blocks, QSize(2, 1));
  ASSERT_EQ(halved.size(), QSize(2, 1));
  const std::uint8_t* pixels = halved.constScanLine(0);
  EXPECT_EQ(std::vector<int>(pixels, pixels + 6), (std::vector<int>{15, 16, 17, 201, 201, 201}));
  // Three columns into two: the first shown pixel covers column 0, the second columns 1 and 2.
  const Bitmap thirds = PictureOf(3, 1, [](int x, int, int) { return 60 * x; });
  const QImage two = PictureAtSize(thirds, QSize(2, 1));
  EXPECT_EQ(two.constScanLine(0)[0], 0);
  EXPECT_EQ(two.constScanLine(0)[3], 90);
  // Enlarged three times: blocks of one colour.
  const Bitmap tiny = PictureOf(2, 2, [](int x, int y, int c) { return 50 * (x + 2 * y) + c; });
  const QImage large = PictureAtSize(tiny, QSize(6, 6));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(large.constScanLine(y)[3 * x], 50 * (x / 3 + 2 * (y / 3))) << x << ", " << y;
  // The picture's own size gives its own pixels, blue byte first.
  EXPECT_EQ(BitmapOfImage(PictureAtSize(tiny, QSize(2, 2))), tiny);
}

// A picture larger than the cell: its top-left 46 x 90 corner (what the
// binarisation compares before a normalisation) is a dark stroke with a grey
// halo on a light ground, the rest a dark field with a lighter band, so that
// Otsu proposes one threshold for the corner and another for the whole.
QImage CornerAndField() {
  QImage image(200, 300, QImage::Format_RGB32);
  image.fill(qRgb(70, 70, 70));
  for (int y = 120; y < 300; ++y)
    for (int x = 0; x < 200; ++x) image.setPixel(x, y, qRgb(150, 150, 150));
  for (int y = 0; y < CellHeight; ++y)
    for (int x = 0; x < CellWidth; ++x) {
      int level = 225;
      if (x >= 14 && x < 30 && y >= 10 && y < 80) level = 150;
      if (x >= 18 && x < 26 && y >= 14 && y < 76) level = 35;
      image.setPixel(x, y, qRgb(level, level - 5, level + 5));
    }
  return image;
}

// The grey levels of a picture's top-left corner of the cell's size, by hand.
Bitmap GreyCorner(const QImage& image) {
  Bitmap grey(CellWidth, CellHeight);
  for (int y = 0; y < CellHeight; ++y)
    for (int x = 0; x < CellWidth; ++x) {
      const QRgb pixel = image.pixel(x, y);
      const auto level = static_cast<std::uint8_t>(GreyLevel(qBlue(pixel), qGreen(pixel), qRed(pixel)));
      for (int c = 0; c < 3; ++c) grey.ScanLine(y)[3 * x + c] = level;
    }
  return grey;
}

class CellOtsu : public ::testing::Test {
 protected:
  CellOtsu() : ws_(Workspace::Create()), form_(*ws_, ui_, [](int) {}) {
    path_ = (dir_ / "corner.bmp").string();
    EXPECT_TRUE(CornerAndField().save(QString::fromStdString(path_), "BMP"));
  }

  void Open() {
    ui_.openAnswers.push_back(FileChoice{path_, 1});
    form_.N2->trigger();
    ASSERT_TRUE(ui_.errors.empty()) << ui_.errors.front();
  }

  TempDir dir_;
  std::string path_;
  std::unique_ptr<Workspace> ws_;
  ScriptedUi ui_;
  TForm1 form_;
};

// The histogram's bars, its blue line and its caption, and "套用 Otsu", all
// weigh the cell's grey levels: before a normalisation the picture's corner,
// after one the cell; and a binarisation, which leaves only 0 and 255 in the
// second view, changes none of them.
TEST_F(CellOtsu, TheHistogramsLineAndCaptionAreOtsusProposalForTheLevelsItsBarsShow) {
  Open();
  form_.show();
  form_.ShowZoom(2);
  const ZoomWindow* zoom = form_.zoomWindow();
  const GreyHistogram* histogram = zoom->histogram();

  const Bitmap corner = GreyCorner(CornerAndField());
  const int cornerProposal = OtsuThreshold(corner);
  ASSERT_NE(cornerProposal, OtsuThreshold(BitmapOfImage(CornerAndField()))) << "the picture tells nothing apart";
  GreyLevelCounts cornerCounts{};
  for (int y = 0; y < CellHeight; ++y)
    for (int x = 0; x < CellWidth; ++x) ++cornerCounts[corner.ScanLine(y)[3 * x]];
  EXPECT_EQ(histogram->counts(), cornerCounts);
  EXPECT_EQ(histogram->proposal(), cornerProposal) << "the line is not the proposal for the bars' levels";
  EXPECT_TRUE(zoom->greyLevelsCaption().contains("尚未標準化")) << zoom->greyLevelsCaption().toStdString();
  EXPECT_TRUE(zoom->greyLevelsCaption().contains("左上角 46 x 90")) << zoom->greyLevelsCaption().toStdString();
  EXPECT_EQ(histogram->threshold(), std::nullopt) << "a threshold is marked before any binarisation";

  form_.ScrollBar1->setValue(90);
  EXPECT_EQ(histogram->threshold(), 90);
  EXPECT_EQ(histogram->proposal(), cornerProposal) << "the binarisation moved the Otsu line";
  EXPECT_EQ(histogram->Legend().toStdString(),
            "門檻 90    Otsu " + std::to_string(cornerProposal) + "    點數為對數刻度");

  form_.Button2->click();
  const Bitmap cell = GreyCorner(ImageOfBitmap(ws_->Image1));
  EXPECT_EQ(histogram->proposal(), OtsuThreshold(cell));
  EXPECT_TRUE(zoom->greyLevelsCaption().contains("標準化後")) << zoom->greyLevelsCaption().toStdString();
  form_.applyOtsuButton->click();
  EXPECT_EQ(form_.Edit8->text().toInt(), histogram->proposal());
  EXPECT_EQ(histogram->threshold(), histogram->proposal());
}

TEST_F(CellOtsu, ApplyingOtsuAgainOrAfterTheScrollBarMovedGivesTheCellThatApplyingItOnceDoes) {
  for (const bool normalise : {false, true}) {
    SCOPED_TRACE(normalise ? "after normalising" : "before normalising");
    Open();
    if (normalise) form_.Button2->click();
    form_.applyOtsuButton->click();
    const int applied = ws_->Threshold;
    ASSERT_GT(applied, 0);
    ASSERT_LT(applied, 255);
    const auto once = std::make_unique<Workspace>(*ws_);
    const std::pair<const char*, std::function<void()>> presses[] = {
        {"pressed again", [&] { form_.applyOtsuButton->click(); }},
        {"pressed a third time", [&] { form_.applyOtsuButton->click(); }},
        {"pressed after the scroll bar moved",
         [&] {
           form_.ScrollBar1->setValue(applied + 50);
           form_.applyOtsuButton->click();
         }},
    };
    for (const auto& [press, run] : presses) {
      run();
      EXPECT_EQ(ws_->Threshold, applied) << press;
      EXPECT_EQ(form_.ScrollBar1->value(), applied) << press;
      EXPECT_TRUE(ws_->WorkPlane == once->WorkPlane) << press << ": the binarised cell changed";
      EXPECT_TRUE(ws_->Image2 == once->Image2) << press << ": the second view's picture changed";
    }
  }
  EXPECT_EQ(ui_.messages, std::vector<std::string>{});
}

TEST_F(CellOtsu, ApplyingOtsuWithoutAPictureWarns) {
  form_.applyOtsuButton->click();
  EXPECT_EQ(ui_.messages, std::vector<std::string>{kMissingPictureWarning});
  EXPECT_TRUE(form_.Edit8->text().isEmpty());
}


// A picture whose every pixel tells its place: red and green are x and y
// modulo 256, blue the block of 256 x 256 they are in.
QImage PlacePicture(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size.width(); ++x) line[x] = qRgb(x % 256, y % 256, 16 * (x / 256) + y / 256);
  }
  return image;
}

QString PlaceText(int x, int y) {
  return QString("(%1, %2)  R%3 G%4 B%5").arg(x).arg(y).arg(x % 256).arg(y % 256).arg(16 * (x / 256) + y / 256);
}

void Turn(ZoomView* view, int notches) {
  const QPointF at(1, 1);
  QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &wheel);
}

// What the zoom window's status bar reads with the mouse over the middle of
// the picture's pixel (x, y) as the view draws it.
QString PointAt(const ZoomWindow& zoom, int x, int y) {
  ZoomView* view = zoom.view();
  const QSize picture = view->picture().size();
  const QPointF at((x + 0.5) * view->width() / picture.width(), (y + 0.5) * view->height() / picture.height());
  QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  return zoom.pixelReadout()->text();
}

// The window with pictures of any size on file, each written once.
class ZoomSteps : public ::testing::Test {
 protected:
  ZoomSteps() : ws_(Workspace::Create()), form_(*ws_, ui_, [](int) {}) { form_.show(); }

  void Open(QSize size) {
    std::string& path = paths_[{size.width(), size.height()}];
    if (path.empty()) {
      path = (dir_ / (std::to_string(size.width()) + "x" + std::to_string(size.height()) + ".bmp")).string();
      ASSERT_TRUE(PlacePicture(size).save(QString::fromStdString(path), "BMP"));
    }
    ui_.openAnswers.push_back(FileChoice{path, 1});
    form_.N2->trigger();
    ASSERT_EQ(ui_.errors, std::vector<std::string>{});
  }

  TempDir dir_;
  std::map<std::pair<int, int>, std::string> paths_;
  std::unique_ptr<Workspace> ws_;
  ScriptedUi ui_;
  TForm1 form_;
};

// Every step of the wheel, in or out, gives the view exactly the picture's
// size times the factor, and the readout names the pixel drawn under the
// pointer: for the cell and for a photo far larger than the window.
TEST_F(ZoomSteps, EveryStepInAndOutSizesTheViewByItsFactorAndReadsThePixelUnderThePointer) {
  constexpr QSize kCell(46, 90), kPhoto(3000, 4000);
  struct Case {
    const char* steps;
    QSize picture;
    std::vector<int> turns;
    double factor;
    QSize shown;
  };
  const Case cases[] = {
      {"the cell at its first factor", kCell, {}, 4, {184, 360}},
      {"the cell in once", kCell, {1}, 8, {368, 720}},
      {"the cell in once, out twice", kCell, {1, -1, -1}, 2, {92, 180}},
      {"the cell out below one", kCell, {-1, -1, -1}, 0.5, {23, 45}},
      {"the cell in past the largest factor", kCell, {1, 1, 1, 1, 1}, 64, {2944, 5760}},
      {"the cell in to the largest, back out", kCell, {1, 1, 1, 1, -1, -1, -1, -1, -1}, 2, {92, 180}},
      {"the cell out past the smallest factor", kCell, {-1, -1, -1, -1, -1, -1, -1, -1, -1}, 1.0 / 64, {1, 1}},
      {"the photo at its first factor", kPhoto, {}, 0.1, {300, 400}},
      {"the photo in once", kPhoto, {1}, 0.2, {600, 800}},
      {"the photo in twice, out three times", kPhoto, {1, 1, -1, -1, -1}, 0.05, {150, 200}},
      {"the photo in four times", kPhoto, {1, 1, 1, 1}, 1.6, {4800, 6400}},
      {"the photo in four times, back out", kPhoto, {1, 1, 1, 1, -1, -1, -1, -1}, 0.1, {300, 400}},
      {"the photo out past the smallest factor", kPhoto, {-1, -1, -1}, 1.0 / 64, {47, 63}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    if (ws_->Image1.Width() != c.picture.width() || ws_->Image1.Height() != c.picture.height()) Open(c.picture);
    form_.ShowZoom(1);
    const ZoomWindow& zoom = *form_.zoomWindow();
    ZoomView* view = zoom.view();
    for (int notches : c.turns) Turn(view, notches);
    EXPECT_EQ(view->factor(), c.factor);
    EXPECT_EQ(view->size(), c.shown);
    const int right = c.picture.width() - 1, bottom = c.picture.height() - 1;
    const std::pair<int, int> places[] = {{0, 0}, {5, 11}, {right, bottom}, {right / 2, bottom / 3}, {right, 0}};
    for (const auto& [x, y] : places) EXPECT_EQ(PointAt(zoom, x, y), PlaceText(x, y)) << "pointing at " << x << ", " << y;
  }
}

// With the zoom window open on the second view, a large photo opened and
// then normalised: each picture is shown at its own first factor, and the
// cell keeps its shape instead of being stretched over the photo's canvas.
TEST_F(ZoomSteps, APictureOfAnotherSizeIsShownAtItsOwnFirstFactor) {
  Open({46, 90});
  form_.ShowZoom(2);
  const ZoomWindow& zoom = *form_.zoomWindow();
  ZoomView* view = zoom.view();
  Turn(view, 1);
  ASSERT_EQ(view->size(), QSize(368, 720));
  EXPECT_EQ(PointAt(zoom, 5, 11), PlaceText(5, 11));

  Open({3000, 4000});
  EXPECT_EQ(view->picture().size(), QSize(3000, 4000));
  EXPECT_EQ(view->factor(), 0.1);
  EXPECT_EQ(view->size(), QSize(300, 400));
  EXPECT_EQ(zoom.pixelReadout()->text(), "") << "the readout still names a pixel of the previous picture";
  EXPECT_EQ(PointAt(zoom, 1505, 2005), PlaceText(1505, 2005));

  form_.Button2->click();
  ASSERT_EQ(view->picture().size(), QSize(CellWidth, CellHeight));
  EXPECT_EQ(view->factor(), 4);
  EXPECT_EQ(view->size(), QSize(184, 360));
  // A command that keeps the picture's size keeps the factor the wheel chose.
  Turn(view, -1);
  form_.N10->trigger();
  EXPECT_EQ(view->factor(), 2);
  EXPECT_EQ(view->size(), QSize(92, 180));
  EXPECT_EQ(view->picture(), ImageOfBitmap(ws_->Image2));
}

// The readout is the zoom window's own: the main window's status bar says
// nothing of the pixel under the mouse.
TEST_F(ZoomSteps, TheReadoutIsInTheZoomWindowsStatusBar) {
  Open({46, 90});
  form_.ShowZoom(1);
  const ZoomWindow& zoom = *form_.zoomWindow();
  EXPECT_EQ(zoom.pixelReadout()->window(), &zoom);
  EXPECT_TRUE(zoom.pixelReadout()->isVisible());
  EXPECT_EQ(PointAt(zoom, 20, 45), PlaceText(20, 45));
  for (const QLabel* panel : form_.StatusBar1->findChildren<QLabel*>())
    EXPECT_FALSE(panel->text().contains("(20, 45)")) << panel->text().toStdString();
}

}  // namespace
}  // namespace charcell
