/*
 * Drives the main window through whole commands, by its menu actions, buttons, scroll bar, keys,
 * drops and wheel, then checks the widgets, the workspace and the files written. Each test gets a
 * new DailyUse with its own folder, settings file, workspace, scripted dialogs and window.
 * Pictures are drawn by BarImage, written by Save and read back through Open, so the commands work
 * on real files. A dialog's answer has to be queued before the command that asks for it, since the
 * command runs to its end inside the trigger or click.
 */
#include "app/GreyHistogram.h"
#include "platform/qt/BitmapImage.h"
#include "app/ShownPicture.h"
#include "app/TForm1.h"
#include "app/ZoomView.h"
#include "app/ZoomWindow.h"
#include "features/FeatureCommands.h"
#include "imaging/CellGreyLevels.h"
#include "imaging/ImagingCommands.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QChartView>
#include <QFileInfo>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>
#include <thread>

namespace charcell {
namespace {

using charcell::testing::TempDir;

// A dark bar on a light ground with a grey halo, so that Otsu proposes a
// threshold of its own and the cell holds more than two grey levels.
QImage BarImage(int width, int height) {
  // In whole-number arithmetic a 46 x 90 picture has its halo in columns 11 to 26 and rows 18 to
  // 71, and the dark bar in columns 15 to 22 and rows 22 to 66. Later checks rely on this: pixel
  // (20, 45) lies in the bar and (0, 0) on the ground.
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(qRgb(230, 225, 220));
  for (int y = height / 5; y < height * 4 / 5; ++y)
    for (int x = width / 4; x < width * 3 / 5; ++x) image.setPixel(x, y, qRgb(120, 120, 120));
  for (int y = height / 4; y < height * 3 / 4; ++y)
    for (int x = width / 3; x < width / 2; ++x) image.setPixel(x, y, qRgb(20, 30, 40));
  return image;
}

std::string Save(const TempDir& dir, const std::string& name, const QImage& image, const char* format) {
  const std::string path = (dir / name).string();
  EXPECT_TRUE(image.save(QString::fromStdString(path), format));
  return path;
}

// The window as a user meets it, with its settings in a file of the test's own.
class DailyUse : public ::testing::Test {
 protected:
  DailyUse()
      : settings_(QString::fromStdString((dir_ / "settings.ini").string()), QSettings::IniFormat),
        ws_(Workspace::Create()),
        form_(*ws_, ui_, [](int) {}, &settings_) {}

  void Open(const std::string& path, int entry = 1) {
    ui_.openAnswers.push_back(FileChoice{path, entry});
    form_.N2->trigger();
  }

  // The order of declaration matters. The settings file's path is made from dir_, and form_ is
  // given the workspace, the dialogs and the settings, so it comes last. Destruction runs
  // backwards: the window goes first and the folder last, after the settings that live in it.
  TempDir dir_;
  QSettings settings_;
  std::unique_ptr<Workspace> ws_;
  ScriptedUi ui_;
  TForm1 form_;
};

TEST_F(DailyUse, APictureOfAnySizeLeavesEveryControlWhereTheDesignPutsIt) {
  QList<QWidget*> controls = form_.clientArea()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // The first view takes its size from the picture, so it is checked by itself. The other
  // controls' places are noted before the window is shown or a picture opened, as the design to
  // compare with.
  controls.removeOne(form_.Image1);
  QList<QRect> designed;
  for (auto* control : controls) designed << control->geometry();
  form_.show();

  struct Case {
    QSize picture;
    QSize shown;  // the first view's size
  };
  const Case cases[] = {
      {{2000, 3000}, {160, 240}},  // scaled down to fit the view
      {{5, 5}, {240, 240}},        // enlarged by a whole factor
      {{60, 100}, {60, 100}},      // as it is
  };
  for (const auto& c : cases) {
    Open(Save(dir_, "picture.png", BarImage(c.picture.width(), c.picture.height()), "PNG"));
    ASSERT_TRUE(ui_.errors.empty()) << ui_.errors.front();
    EXPECT_EQ(ws_->Image1.Width(), c.picture.width());  // the real pixels stay in the workspace
    EXPECT_EQ(form_.Image1->pos(), QPoint(8, 56));
    EXPECT_EQ(form_.Image1->size(), c.shown);
    EXPECT_EQ(form_.Image1->pixmap().size(), c.shown);
    for (qsizetype i = 0; i < controls.size(); ++i) {
      EXPECT_EQ(controls[i]->geometry(), designed[i]) << controls[i]->metaObject()->className();
      EXPECT_TRUE(controls[i]->isVisible());
    }
  }
  // Enlarged pixel for pixel: each of the tiny picture's pixels is a block of one colour.
  Open(Save(dir_, "tiny.png", BarImage(5, 5), "PNG"));
  const QImage shown = form_.Image1->pixmap().toImage();
  const QImage tiny = ImageOfBitmap(ws_->Image1);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      // At a factor of 48, picture pixel (x, y) fills columns 48x to 48x + 47 and rows 48y to 48y
      // + 47. For (1, 2) the corners read are (48, 96) and (95, 143), where any blending with a
      // neighbour's colour would show.
      EXPECT_EQ(shown.pixel(x * 48, y * 48), tiny.pixel(x, y));
      EXPECT_EQ(shown.pixel(x * 48 + 47, y * 48 + 47), tiny.pixel(x, y));
    }
}

// Where the time of opening a large photo went: the second view was given
// the whole picture to stretch, and each command converted and scaled every
// view's picture again, changed or not.
TEST_F(DailyUse, ALargePhotoIsShownAtTheViewsSizesAndDrawnAgainOnlyWhenItChanges) {
  Open(Save(dir_, "photo.bmp", BarImage(2000, 3000), "BMP"));
  ASSERT_TRUE(ui_.errors.empty()) << ui_.errors.front();
  EXPECT_EQ(form_.Image1->pixmap().size(), QSize(160, 240));
  EXPECT_EQ(form_.Image2->pixmap().size(), QSize(46, 90)) << "the second view is left to scale the whole photo";
  // Distinct pixmaps share a cache key only if they refer to the same contents, so an unchanged
  // key shows that the view kept its pixmap, where comparing pixels would also accept an identical
  // redraw.
  const qint64 firstView = form_.Image1->pixmap().cacheKey();
  const qint64 secondView = form_.Image2->pixmap().cacheKey();
  form_.ScrollBar1->setValue(100);  // binarises the second view's picture only
  EXPECT_EQ(form_.Image1->pixmap().cacheKey(), firstView) << "the unchanged first view was drawn again";
  EXPECT_NE(form_.Image2->pixmap().cacheKey(), secondView);
  const qint64 binarised = form_.Image2->pixmap().cacheKey();
  form_.Button4->click();  // changes no picture of the first two views
  EXPECT_EQ(form_.Image1->pixmap().cacheKey(), firstView);
  EXPECT_EQ(form_.Image2->pixmap().cacheKey(), binarised);
  // What the views show is still what the workspace holds.
  EXPECT_EQ(form_.Image1->pixmap().toImage().convertToFormat(QImage::Format_BGR888),
            PictureAtSize(ws_->Image1, QSize(160, 240)));
  EXPECT_EQ(form_.Image2->pixmap().toImage().convertToFormat(QImage::Format_BGR888),
            PictureAtSize(ws_->Image2, QSize(46, 90)));
}

TEST_F(DailyUse, AWindowSmallerThanTheDesignScrollsToEveryControl) {
  auto* scroller = qobject_cast<QScrollArea*>(form_.centralWidget());
  ASSERT_NE(scroller, nullptr);
  form_.show();
  QApplication::processEvents();
  EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());  // the design's size needs no scrolling
  EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());

  form_.resize(500, 300);
  QApplication::processEvents();
  ASSERT_TRUE(scroller->horizontalScrollBar()->isVisible());
  ASSERT_TRUE(scroller->verticalScrollBar()->isVisible());
  // The button's geometry is relative to the client area, which scrolling moves as a whole, so it
  // must not change. mapTo gives the place where the button appears in the viewport, and all of
  // that rectangle has to lie inside it.
  const QRect designed = form_.Button5->geometry();
  scroller->ensureWidgetVisible(form_.Button5);
  QApplication::processEvents();
  EXPECT_EQ(form_.Button5->geometry(), designed);  // still where the design puts it on its client
  const QRect seen(form_.Button5->mapTo(scroller->viewport(), QPoint(0, 0)), form_.Button5->size());
  EXPECT_TRUE(scroller->viewport()->rect().contains(seen)) << "the far button cannot be scrolled into view";
}

TEST_F(DailyUse, TheKeyboardMovesTheThresholdAndEachStepBinarises) {
  Open(Save(dir_, "bar.bmp", BarImage(46, 90), "BMP"));
  EXPECT_TRUE(form_.ScrollBar1->focusPolicy() & Qt::TabFocus);
  form_.ScrollBar1->setValue(100);
  // Each value follows from the one before, starting at 100: arrows step by 1 and pages by 16, so
  // 100 goes to 116 and back. The pages after End and Home test the limits 255 and 0, where the
  // value cannot move. Adding or reordering a step changes the values expected after it.
  const std::pair<Qt::Key, int> steps[] = {
      {Qt::Key_Right, 101}, {Qt::Key_Up, 102},     {Qt::Key_Left, 101},  {Qt::Key_Down, 100},
      {Qt::Key_PageUp, 116}, {Qt::Key_PageDown, 100},
      {Qt::Key_End, 255},   {Qt::Key_PageUp, 255}, {Qt::Key_Home, 0},    {Qt::Key_PageDown, 0},
  };
  for (const auto& [key, expected] : steps) {
    // -1 lies outside the bar's range of 0 to 255, so finding it again shows that the key ran no
    // binarisation.
    ws_->Threshold = -1;
    QTest::keyClick(form_.ScrollBar1, key);
    EXPECT_EQ(form_.ScrollBar1->value(), expected) << key;
    if (ws_->Threshold == -1) {
      // An untouched threshold passes only for a step expected to end at a limit, 255 for a page
      // up and 0 for the other keys. A page up to 116 that left -1 behind would fail here.
      EXPECT_EQ(expected, key == Qt::Key_PageUp ? 255 : 0) << "only a key at the end may leave it be";
      continue;
    }
    EXPECT_EQ(ws_->Threshold, expected) << key;
    EXPECT_EQ(form_.Edit1->text().toInt(), expected) << key;
  }
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(DailyUse, ApplyingOtsuBinarisesAtTheProposalWhereverTheScrollBarStood) {
  const std::string path = Save(dir_, "bar.bmp", BarImage(46, 90), "BMP");
  Open(path);
  const int proposal = CellOtsuThreshold(*ws_);
  // Zero would make the two starts below the same case. Starting at the proposal is the harder
  // one: setting a scroll bar to the value it already has emits no valueChanged, so the button has
  // to binarise without relying on that signal.
  ASSERT_NE(proposal, 0);
  for (int start : {0, proposal}) {
    form_.ScrollBar1->setValue(start);
    Open(path);  // Otsu weighs the opened picture, not a binarised one
    ws_->Threshold = -1;
    form_.applyOtsuButton->click();
    EXPECT_EQ(form_.ScrollBar1->value(), proposal);
    EXPECT_EQ(ws_->Threshold, proposal) << "from " << start;
    EXPECT_EQ(form_.Edit1->text().toInt(), proposal);
    EXPECT_EQ(form_.Edit8->text().toInt(), proposal);
  }
  EXPECT_EQ(form_.Button5->text(), "Otsu");
  EXPECT_EQ(form_.applyOtsuButton->geometry(), QRect(720, 504, 75, 25));
}

TEST_F(DailyUse, APngOpensByTheDialogTheArgumentAndADrop) {
  const std::string path = Save(dir_, "bar.png", BarImage(46, 90), "PNG");
  const QImage expected = BarImage(46, 90);
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"dialog, All", [&] { Open(path, 1); }},
      {"dialog, PNG entry", [&] { Open(path, 8); }},
      {"argument", [&] { form_.OpenPictures({QString::fromStdString(path)}); }},
      {"drop",
       [&] {
         // The events hold only a pointer to this data, so it has to outlive both. The enter event
         // must be accepted, because in a real drag a refused one is not followed by a drop.
         QMimeData data;
         data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
         QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(&form_, &enter);
         EXPECT_TRUE(enter.isAccepted());
         QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(&form_, &drop);
       }},
  };
  for (const auto& [way, open] : ways) {
    // Wipes what the previous way left, or its planes and title would hide a way that does
    // nothing. The filler 7 is none of the picture's blue values, which are 220, 120 and 40.
    for (auto& row : ws_->BluePlane) row.fill(7);
    form_.setWindowTitle("before");
    open();
    EXPECT_TRUE(ui_.errors.empty()) << way << ": " << (ui_.errors.empty() ? "" : ui_.errors.front());
    EXPECT_EQ(form_.windowTitle().toStdString(), path) << way;
    // The plane is indexed by row and then column, the reverse of pixel(x, y): [45][20] is in the
    // dark bar, with blue 40, and [0][0] on the ground, with blue 220.
    EXPECT_EQ(ws_->BluePlane[45][20], qBlue(expected.pixel(20, 45))) << way;
    EXPECT_EQ(ws_->BluePlane[0][0], qBlue(expected.pixel(0, 0))) << way;
    EXPECT_EQ(form_.statusPanel(TForm1::PicturePanel)->text(), "bar.png") << way;
    EXPECT_EQ(form_.statusPanel(TForm1::SizePanel)->text(), "46 x 90") << way;
  }
}

TEST_F(DailyUse, TheOpenDialogStartsInTheLastFolderAndRecentPicturesReopen) {
  const std::string first = Save(dir_, "first.bmp", BarImage(46, 90), "BMP");
  const std::string second = Save(dir_, "second.png", BarImage(30, 30), "PNG");
  Open(first);
  Open(second);
  // A third dialog shows which folder it is told to start in. Its answer is a cancel, so no third
  // picture joins the two recent ones counted below.
  ui_.openAnswers.push_back(std::nullopt);
  form_.N2->trigger();
  EXPECT_EQ(QFileInfo(QString::fromStdString(ui_.openFolder)), QFileInfo(QString::fromStdString(dir_.path().string())));
  ASSERT_EQ(form_.recentPicturesMenu->actions().size(), 2);
  form_.recentPicturesMenu->actions()[1]->trigger();  // the older one
  EXPECT_EQ(form_.windowTitle(), QFileInfo(QString::fromStdString(first)).absoluteFilePath());
  EXPECT_EQ(ws_->Image1.Width(), 46);

  // A new window with the same settings offers them too, the latest first.
  ScriptedUi ui;
  auto ws = Workspace::Create();
  TForm1 again(*ws, ui, [](int) {}, &settings_);
  ASSERT_EQ(again.recentPicturesMenu->actions().size(), 2);
  EXPECT_TRUE(again.recentPicturesMenu->actions()[0]->text().endsWith("first.bmp"));
}

TEST_F(DailyUse, FeatureFilesGoIntoTheChosenFolderAndTheStatusBarSaysSo) {
  Open(Save(dir_, "bar.bmp", BarImage(46, 90), "BMP"));
  form_.ScrollBar1->setValue(128);
  form_.Button1->click();
  const auto folder = dir_ / "features";
  std::filesystem::create_directory(folder);
  ui_.folderAnswers.push_back(folder.string());
  form_.featureFolderAction->trigger();
  form_.Button3->click();
  ASSERT_TRUE(ui_.errors.empty()) << ui_.errors.front();
  for (const auto& name : FeatureFileNames(ChartPictures::Draw))
    EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
  const QString report = form_.statusPanel(TForm1::ReportPanel)->text();
  EXPECT_TRUE(report.contains("8 個特徵檔")) << report.toStdString();
  EXPECT_TRUE(report.contains(QString::fromStdString(folder.string()))) << report.toStdString();

  // Kept between runs.
  ScriptedUi ui;
  auto ws = Workspace::Create();
  TForm1 again(*ws, ui, [](int) {}, &settings_);
  // Read through a second window built on the same settings object, so the folder must have gone
  // into the settings and not just into form_.
  EXPECT_EQ(again.settings().FeatureFolder().toStdString(), folder.string());

  // A folder that has gone: the box names the file, the folder and why.
  std::filesystem::remove_all(folder);
  form_.Button3->click();
  ASSERT_EQ(ui_.errors.size(), 1u);
  const std::string& error = ui_.errors[0];
  EXPECT_NE(error.find("Cannot create file"), std::string::npos) << error;
  EXPECT_NE(error.find("資料夾 " + folder.string()), std::string::npos) << error;
  EXPECT_NE(error.find("資料夾不存在"), std::string::npos) << error;
}

TEST_F(DailyUse, OpeningAnotherPictureClearsTheResultsOfTheFirst) {
  Open(Save(dir_, "first.bmp", BarImage(46, 90), "BMP"));
  form_.ScrollBar1->setValue(128);
  form_.Button1->click();
  form_.Button4->click();
  form_.Button5->click();
  // These guards show that the results were there to begin with; without them, boxes that were
  // never filled would pass the checks for emptiness below.
  ASSERT_FALSE(form_.Edit4->text().isEmpty());
  ASSERT_FALSE(form_.Edit7->text().isEmpty());
  ASSERT_FALSE(form_.Edit8->text().isEmpty());

  ASSERT_FALSE(form_.Image3->pixmap().isNull());
  ASSERT_EQ(form_.Label4->text(), "二值化");
  ASSERT_EQ(form_.statusPanel(TForm1::ThresholdPanel)->text(), "門檻 128");

  // A picture that fails to open leaves the first one's results shown.
  Open((dir_ / "none.bmp").string());
  EXPECT_FALSE(form_.Edit4->text().isEmpty());

  Open(Save(dir_, "second.bmp", BarImage(40, 80), "BMP"));
  const std::pair<const char*, QLineEdit*> boxes[] = {
      {"threshold", form_.Edit1}, {"centre column", form_.Edit2}, {"centre row", form_.Edit3},
      {"area", form_.Edit4},      {"height binarised", form_.Edit5}, {"width binarised", form_.Edit6},
      {"chain codes", form_.Edit7}, {"Otsu", form_.Edit8}};
  for (const auto& [box, edit] : boxes)
    EXPECT_TRUE(edit->text().isEmpty()) << "the " << box << " box still shows " << edit->text().toStdString();
  for (auto* memo : {form_.Memo1, form_.Memo2, form_.Memo3}) EXPECT_TRUE(memo->toPlainText().isEmpty());
  // The series stays on its chart and only its points go, so front() still has something to
  // return. The cast relies on each chart's first series being a line series.
  for (auto* chart : {form_.Chart1, form_.Chart2})
    EXPECT_EQ(static_cast<QLineSeries*>(chart->chart()->series().front())->count(), 0);
  EXPECT_TRUE(form_.Image3->pixmap().isNull()) << "the third view still shows the first picture's cell";
  EXPECT_TRUE(ws_->Image3.Empty());
  EXPECT_EQ(form_.Label4->text(), "") << "the last command's name stays beside the new picture";
  EXPECT_EQ(form_.statusPanel(TForm1::ThresholdPanel)->text(), "") << "the new picture has not been binarised";
  EXPECT_EQ(form_.ScrollBar1->value(), 128);  // the user's setting stays

  // The new picture's own binarisation shows its threshold again.
  form_.ScrollBar1->setValue(90);
  // 90 differs from the 128 the bar has kept, so the move is signalled and binarises; setting 128
  // again would emit no valueChanged.
  EXPECT_EQ(form_.statusPanel(TForm1::ThresholdPanel)->text(), "門檻 90");
  EXPECT_EQ(form_.Label4->text(), "二值化");
}

// The status bar's time is the command's: a person taking their time over a
// dialog or a message box does not make the command slower.
TEST_F(DailyUse, TheTimeOfACommandLeavesOutTheTimeSpentInItsDialogsAndBoxes) {
  // Static because the local class below uses it: the milliseconds constructor takes its argument
  // by reference, and a local class cannot refer to an automatic variable of the enclosing
  // function in that way.
  static constexpr int kPersonMs = 400;
  class SlowPerson : public ScriptedUi {
   public:
    void ShowMessage(const std::string& text) override {
      Wait();
      ScriptedUi::ShowMessage(text);
    }
    std::optional<FileChoice> ExecuteOpenDialog() override { return Wait(), ScriptedUi::ExecuteOpenDialog(); }
    std::optional<FileChoice> ExecuteSaveDialog() override { return Wait(), ScriptedUi::ExecuteSaveDialog(); }
    std::optional<std::string> ChooseFolder(const std::string& start) override {
      return Wait(), ScriptedUi::ChooseFolder(start);
    }

   private:
    static void Wait() { std::this_thread::sleep_for(std::chrono::milliseconds(kPersonMs)); }
  };
  SlowPerson person;
  TForm1 form(*ws_, person, [](int) {}, &settings_);
  const std::string picture = Save(dir_, "bar.bmp", BarImage(46, 90), "BMP");
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"the open dialog",
       [&] {
         person.openAnswers.push_back(FileChoice{picture, 1});
         form.N2->trigger();
       }},
      {"the save dialog",
       [&] {
         person.saveAnswers.push_back(FileChoice{(dir_ / "saved.bmp").string(), 1});
         form.Image21->trigger();
       }},
      {"the save dialog and the box saying nothing was written",
       [&] {
         // This command waits twice, 400 ms in the dialog and 400 ms in the box saying that
         // nothing was written, so both pauses have to be left out of the time.
         person.saveAnswers.push_back(FileChoice{(dir_ / "saved.ico").string(), 5});
         form.Image11->trigger();
       }},
      {"the folder dialog",
       [&] {
         person.folderAnswers.push_back(dir_.path().string());
         form.featureFolderAction->trigger();
       }},
  };
  for (const auto& [conversation, run] : commands) {
    form.statusPanel(TForm1::TimePanel)->clear();
    run();
    const QString shown = form.statusPanel(TForm1::TimePanel)->text();
    ASSERT_TRUE(shown.endsWith(" ms")) << conversation << ": " << shown.toStdString();
    // chopped(3) takes off the " ms" to leave the number. A single pause counted in would bring it
    // to at least 400, while the command's own work has to stay below that.
    EXPECT_LT(shown.chopped(3).toDouble(), kPersonMs)
        << "the time shown after " << conversation << " counts the person's " << kPersonMs << " ms";
  }
  EXPECT_TRUE(person.errors.empty());
  EXPECT_EQ(person.messages.size(), 1u);
}

// Wherever the main window stands, the zoom window opens wholly on the
// screen, no larger than the screen, and beside the main window when there
// is room.
TEST_F(DailyUse, TheZoomWindowOpensWhollyOnTheScreen) {
  const QRect screen = form_.screen()->availableGeometry();
  // The last two places leave little room: one puts the window's left edge about 200 pixels from
  // the screen's right edge, the other its top about 100 pixels from the bottom.
  const QPoint places[] = {screen.topLeft(), QPoint(100, 49), screen.topRight() - QPoint(200, 0),
                           screen.bottomLeft() - QPoint(0, 100)};
  for (const QPoint& at : places) {
    ScriptedUi ui;
    TForm1 form(*ws_, ui, [](int) {}, &settings_);
    form.move(at);
    form.show();
    form.ShowZoom(1);
    const QRect zoom = form.zoomWindow()->frameGeometry();
    EXPECT_TRUE(screen.contains(zoom)) << "with the window at (" << at.x() << ", " << at.y() << ") the zoom window is at ("
                                       << zoom.x() << ", " << zoom.y() << ") " << zoom.width() << " x "
                                       << zoom.height() << ", off the screen of " << screen.width() << " x "
                                       << screen.height();
  }
}

// The wheel zooms about the pointer, as image viewers do: the spot under the
// pointer stays under it, in and out, once the picture is larger than the
// viewport (a smaller one stays at the top-left corner).
TEST_F(DailyUse, TheWheelZoomsAboutThePointer) {
  Open(Save(dir_, "bar.bmp", BarImage(46, 90), "BMP"));
  form_.show();
  form_.ShowZoom(1);
  ZoomView* view = form_.zoomWindow()->view();
  QWidget* viewport = form_.zoomWindow()->scroller()->viewport();
  QApplication::processEvents();
  const QPointF pointer = QRectF(viewport->rect()).center();
  // Turns the pointer's place into picture coordinates by dividing by the screen pixels per
  // picture pixel: position 160 on the view at factor 16 is picture column 10.
  const auto spotUnderPointer = [&] { return view->mapFrom(viewport, pointer) / view->factor(); };
  const auto turn = [&](int delta) {
    // The pointer stands still on the viewport while the view moves and grows beneath it, so its
    // position on the view is worked out again for each event. A delta of 120 is one notch of an
    // ordinary wheel.
    const QPointF at = view->mapFrom(viewport, pointer);
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
  };
  turn(120);
  turn(120);
  // Two notches take the starting factor of 4 to 16, which makes the 46 x 90 picture 736 x 1440.
  // It must exceed the viewport both ways, because only then can scrolling hold the spot in place.
  ASSERT_EQ(view->factor(), 16);
  ASSERT_GT(view->width(), viewport->width());
  ASSERT_GT(view->height(), viewport->height());
  // Turns in come before turns out, so that at no step have there been more out than in since
  // factor 16, where the picture was already larger than the viewport.
  for (int delta : {120, 120, -120, -120, 120, -120}) {
    const QPointF before = spotUnderPointer();
    turn(delta);
    const QPointF after = spotUnderPointer();
    // Scroll positions are whole screen pixels. At factor 16 one of them is 1 / 16 = 0.0625 of a
    // picture pixel, so 0.1 allows for that rounding but not for a shift of two.
    EXPECT_NEAR(after.x(), before.x(), 0.1)
        << "at factor " << view->factor() << " the pointer has moved over the picture from (" << before.x() << ", "
        << before.y() << ") to (" << after.x() << ", " << after.y() << ")";
    EXPECT_NEAR(after.y(), before.y(), 0.1) << "at factor " << view->factor();
  }
}

TEST_F(DailyUse, TheZoomWindowMagnifiesReportsThePixelAndShowsTheGreyLevels) {
  Open(Save(dir_, "bar.bmp", BarImage(46, 90), "BMP"));
  form_.show();
  QTest::mouseClick(form_.Image1, Qt::LeftButton);
  ZoomWindow* zoom = form_.zoomWindow();
  ASSERT_NE(zoom, nullptr);
  EXPECT_TRUE(zoom->isVisible());
  ZoomView* view = zoom->view();
  EXPECT_EQ(view->picture(), ImageOfBitmap(ws_->Image1));
  const double factor = view->factor();
  EXPECT_EQ(factor, 4);  // whole, near 400 pixels
  EXPECT_EQ(view->size(), QSize(46, 90) * factor);

  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &wheel);
  EXPECT_EQ(view->factor(), factor * 2);
  EXPECT_EQ(view->size(), QSize(46, 90) * 8);
  // The added 1 puts the point inside the block of pixel (20, 45) and not on its edge: at factor 8
  // it is (161, 361), and dividing by 8 and truncating gives 20 and 45.
  const QPointF at(20 * view->factor() + 1, 45 * view->factor() + 1);
  QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  EXPECT_EQ(zoom->pixelReadout()->text(), PixelText(ImageOfBitmap(ws_->Image1), 20, 45));
  EXPECT_TRUE(zoom->pixelReadout()->text().startsWith("(20, 45)"));

  // The histogram counts every pixel of the cell and follows the threshold.
  const GreyHistogram* histogram = zoom->histogram();
  EXPECT_EQ(std::accumulate(histogram->counts().begin(), histogram->counts().end(), 0), CellWidth * CellHeight);
  // The sum is 224.075, which the cast cuts to level 224. 16 * 54 = 864 is the area of the halo's
  // rectangle with the bar inside it, so the rest of the cell is ground.
  EXPECT_EQ(histogram->counts()[static_cast<std::size_t>(0.299 * 220 + 0.587 * 225 + 0.114 * 230)],
            CellWidth * CellHeight - 16 * 54);  // the light ground
  form_.ScrollBar1->setValue(77);
  EXPECT_EQ(histogram->threshold(), 77);
  EXPECT_EQ(histogram->proposal(), CellOtsuThreshold(*ws_));

  // The zoom follows its view's picture through the commands.
  QTest::mouseClick(form_.Image2, Qt::LeftButton);
  // The view pointer is the one taken after the first click: the second click turns the same zoom
  // window to the other picture and must not replace its view.
  EXPECT_EQ(view->picture(), ImageOfBitmap(ws_->Image2));
  form_.N10->trigger();
  EXPECT_EQ(view->picture(), ImageOfBitmap(ws_->Image2));
}

TEST_F(DailyUse, ShortcutsTooltipsAndTheDisabledLowPassItem) {
  Open(Save(dir_, "bar.bmp", BarImage(46, 90), "BMP"));
  form_.show();
  // Qt matches a shortcut against the active window, so the key is sent only once this window has
  // become active.
  QApplication::setActiveWindow(&form_);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form_));
  const std::string saved = (dir_ / "saved.bmp").string();
  ui_.saveAnswers.push_back(FileChoice{saved, 1});
  QTest::keyClick(&form_, Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(ui_.saveAnswers.empty());
  EXPECT_TRUE(std::filesystem::exists(saved));

  EXPECT_FALSE(form_.N6->isEnabled());
  for (QWidget* control : std::initializer_list<QWidget*>{form_.Button1, form_.Button2, form_.Button3, form_.Button4,
                                                          form_.Button5, form_.applyOtsuButton, form_.ScrollBar1})
    EXPECT_FALSE(control->toolTip().isEmpty()) << control->metaObject()->className();
}


// The command line may name several pictures: the first opens, as the open
// dialog opens one, and the status bar names the others, which do not.
TEST_F(DailyUse, OfThePicturesNamedTheFirstOpensAndTheStatusBarNamesTheOthers) {
  const std::string first = Save(dir_, "first.bmp", BarImage(46, 90), "BMP");
  const std::string second = Save(dir_, "second.png", BarImage(30, 30), "PNG");
  const std::string third = Save(dir_, "third.bmp", BarImage(20, 20), "BMP");
  form_.OpenPictures({});
  EXPECT_EQ(form_.windowTitle(), "Form1");
  EXPECT_TRUE(ws_->Image1.Empty());
  form_.OpenPictures({QString::fromStdString(first), QString::fromStdString(second), QString::fromStdString(third)});
  EXPECT_EQ(ui_.errors, std::vector<std::string>{});
  EXPECT_EQ(form_.windowTitle().toStdString(), first);
  EXPECT_EQ(ws_->Image1.Width(), 46);
  // Only the opened picture is remembered. The status bar below counts the other two and gives
  // their file names without the folder.
  EXPECT_EQ(form_.settings().RecentPictures(), QStringList{QString::fromStdString(first)});
  EXPECT_EQ(form_.statusPanel(TForm1::ReportPanel)->text(), "一次只開一個圖，另外 2 個沒有開啟：second.png、third.bmp");
}

}  // namespace
}  // namespace charcell
