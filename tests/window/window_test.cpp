#include "app/TForm1.h"
#include "engine/pictures_fixtures.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QChartView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <optional>

namespace charcell {
namespace {

using charcell::testing::TempDir;

// Writes a 24-bit bitmap file with a dark vertical bar on white.
std::string WriteBarPicture(const TempDir& dir, const std::string& name, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = height / 5; y < height * 4 / 5; ++y)
    for (int x = width / 3; x < width / 2; ++x) image.setPixel(x, y, qRgb(20, 30, 40));
  const std::string path = (dir / name).string();
  EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
  return path;
}

class Window : public ::testing::Test {
 protected:
  Window() : ws_(Workspace::Create()), form_(*ws_, ui_, [this](int status) { exitStatus_ = status; }) {}

  void Open(const std::string& path, int entry = 1) {
    ui_.openAnswers.push_back(FileChoice{path, entry});
    form_.N2->trigger();
  }

  std::unique_ptr<Workspace> ws_;
  ScriptedUi ui_;
  TForm1 form_;
  std::optional<int> exitStatus_;
};

TEST_F(Window, StartsWithTheDesignTexts) {
  EXPECT_EQ(form_.windowTitle(), "Form1");
  EXPECT_EQ(form_.Memo1->toPlainText(), "Memo1\n");
  EXPECT_EQ(form_.Memo2->toPlainText(), "Memo2\n");
  EXPECT_EQ(form_.Memo3->toPlainText(), "Memo3\n");
  for (auto* edit : {form_.Edit1, form_.Edit2, form_.Edit3, form_.Edit4, form_.Edit5, form_.Edit6, form_.Edit7,
                     form_.Edit8})
    EXPECT_TRUE(edit->text().isEmpty());
  const std::pair<QLabel*, QString> labels[] = {
      {form_.Label1, "二值化   "},          {form_.Label2, "中垂線交點數     "},
      {form_.Label3, "中間水平交點數     "}, {form_.Label4, ""},
      {form_.Label5, "面積大小    "},        {form_.Label6, ""},
  };
  for (const auto& [label, text] : labels) EXPECT_EQ(label->text(), text);
  const std::pair<QPushButton*, QString> buttons[] = {
      {form_.Button1, "產生特徵"}, {form_.Button2, "圖形標準化"}, {form_.Button3, "儲存特徵參數"},
      {form_.Button4, "編碼"},     {form_.Button5, "Otsu"},
  };
  for (const auto& [button, text] : buttons) EXPECT_EQ(button->text(), text);
  EXPECT_EQ(form_.ScrollBar1->value(), 0);
  EXPECT_EQ(form_.ScrollBar1->minimum(), 0);
  EXPECT_EQ(form_.ScrollBar1->maximum(), 255);
  EXPECT_EQ(form_.Chart1->chart()->title(), "投影至X方向的黑點數");
  EXPECT_EQ(form_.Chart2->chart()->title(), "投影至Y方向的黑點數");
}

TEST_F(Window, PlacesEveryControlWhereTheDesignPutsIt) {
  struct Place {
    QWidget* control;
    QRect rect;
  };
  const Place places[] = {
      {form_.Image1, {8, 56, 320, 240}},  {form_.Bevel1, {8, 56, 320, 240}},  {form_.Image2, {416, 56, 46, 90}},
      {form_.Bevel2, {416, 56, 46, 90}},  {form_.Image3, {512, 16, 320, 150}}, {form_.Bevel3, {512, 16, 320, 150}},
      {form_.Button2, {72, 304, 81, 25}}, {form_.ScrollBar1, {16, 352, 121, 17}}, {form_.Edit1, {152, 352, 33, 21}},
      {form_.Memo1, {200, 352, 185, 89}}, {form_.Edit5, {16, 400, 121, 21}},  {form_.Edit6, {16, 432, 121, 21}},
      {form_.Memo3, {8, 464, 185, 89}},   {form_.Memo2, {200, 464, 185, 89}}, {form_.Chart1, {416, 184, 400, 120}},
      {form_.Chart2, {416, 320, 400, 120}}, {form_.Edit2, {520, 464, 57, 21}}, {form_.Button1, {600, 464, 65, 25}},
      {form_.Button3, {688, 464, 91, 25}}, {form_.Edit3, {520, 504, 57, 21}}, {form_.Button4, {600, 504, 75, 25}},
      {form_.Edit4, {520, 544, 57, 21}},  {form_.Edit7, {608, 536, 73, 21}},  {form_.Button5, {720, 536, 75, 25}},
      {form_.Edit8, {816, 536, 41, 21}},
  };
  for (const auto& place : places) EXPECT_EQ(place.control->geometry(), place.rect) << place.control->metaObject()->className();
  const std::pair<QLabel*, QPoint> labels[] = {{form_.Label4, {8, 24}},    {form_.Label6, {416, 32}},
                                               {form_.Label1, {16, 328}},  {form_.Label2, {416, 464}},
                                               {form_.Label3, {416, 504}}, {form_.Label5, {416, 544}}};
  for (const auto& [label, at] : labels) {
    EXPECT_EQ(label->pos(), at);
    EXPECT_EQ(label->height(), 13);
  }
  form_.show();
  QApplication::processEvents();
  EXPECT_EQ(form_.centralWidget()->width(), 868);
  EXPECT_EQ(form_.centralWidget()->height() + form_.StatusBar1->height(), 598);
  EXPECT_EQ(form_.StatusBar1->height(), 19);
  EXPECT_EQ(form_.StatusBar1->findChildren<QLabel*>().size(), 5);  // the pixel under the mouse is the zoom window's
}

TEST_F(Window, FollowsTheDesignTabOrder) {
  const QWidget* order[] = {form_.ScrollBar1, form_.Edit1,   form_.Edit2,   form_.Edit3,   form_.Edit4,
                            form_.Edit5,      form_.Edit6,   form_.Chart1,  form_.Chart2,  form_.Button1,
                            form_.Button2,    form_.Memo1,   form_.Button3, form_.Memo2,   form_.Button4,
                            form_.Edit7,      form_.Memo3,   form_.Button5, form_.Edit8};
  QWidget* at = form_.ScrollBar1;
  for (std::size_t i = 1; i < std::size(order); ++i) {
    do at = at->nextInFocusChain();
    while (!(at->focusPolicy() & Qt::TabFocus) || at->parentWidget() != form_.clientArea());
    EXPECT_EQ(at, order[i]) << "after position " << i;
  }
}

TEST_F(Window, MenusHoldTheirItemsInOrderWithTheirShortcuts) {
  ASSERT_EQ(form_.menuBar()->actions().size(), 3);
  EXPECT_EQ(form_.menuBar()->actions()[0]->text(), "檔案");
  EXPECT_EQ(form_.menuBar()->actions()[1]->text(), "圖片處理");
  EXPECT_EQ(form_.menuBar()->actions()[2]->text(), "說明");
  ASSERT_EQ(form_.helpMenu->actions().size(), 1);
  EXPECT_EQ(form_.helpMenu->actions()[0]->text(), "關於");
  // The design's items keep their order; the added ones come between them.
  QStringList file;
  for (auto* action : form_.N1->actions()) file << action->text();
  EXPECT_EQ(file, QStringList({"開圖", "最近開啟的圖", "存圖\tCtrl+S", "特徵檔資料夾…", "", "離開"}));
  QStringList save;
  for (auto* action : form_.N3->actions()) save << action->text();
  EXPECT_EQ(save, QStringList({"Image1", "Image2"}));
  QStringList picture;
  for (auto* action : form_.N5->actions()) picture << action->text();
  EXPECT_EQ(picture, QStringList({"低通濾波", "高通濾波", "灰階化", "細化法", "擷取輪廓", "反白"}));
  EXPECT_EQ(form_.N2->shortcut(), QKeySequence("Ctrl+O"));
  EXPECT_EQ(form_.N4->shortcut(), QKeySequence("Ctrl+Q"));
  // Ctrl+S is only written beside the submenu: no action answers to it.
  for (auto* action : form_.findChildren<QAction*>()) EXPECT_NE(action->shortcut(), QKeySequence("Ctrl+S"));
}

TEST_F(Window, AboutBoxNamesTheVersion) {
  form_.aboutAction->trigger();
  const auto boxes = form_.findChildren<QMessageBox*>();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0]->text().startsWith(QString("charcell ") + CHARCELL_VERSION)) << boxes[0]->text().toStdString();
  boxes[0]->close();
}

TEST_F(Window, WarnsOncePerCommandThatNeedsAPicture) {
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"binarise", [&] { form_.ScrollBar1->setValue(7); }},
      {"grey", [&] { form_.N11->trigger(); }},
      {"negative", [&] { form_.N10->trigger(); }},
      {"contour", [&] { form_.N9->trigger(); }},
      {"high-pass", [&] { form_.N7->trigger(); }},
      {"thinning", [&] { form_.N8->trigger(); }},
      {"features", [&] { form_.Button1->click(); }},
  };
  for (const auto& [name, run] : commands) {
    ui_.messages.clear();
    run();
    EXPECT_EQ(ui_.messages, std::vector<std::string>{"忘記放圖囉!!"}) << name;
    EXPECT_TRUE(ui_.errors.empty()) << name;
  }
  // Each went on after its warning: the binarisation turned the empty colour
  // planes' cell black, and the features measured it.
  EXPECT_EQ(form_.Edit1->text(), "7");
  EXPECT_EQ(form_.Edit4->text(), "4140");
}

TEST_F(Window, LowPassItemDoesNothing) {
  form_.N6->trigger();
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_TRUE(ui_.errors.empty());
  EXPECT_EQ(form_.windowTitle(), "Form1");
}

TEST_F(Window, ExitEndsWithStatusZero) {
  form_.N4->trigger();
  EXPECT_EQ(exitStatus_, 0);
}

TEST_F(Window, OpensABitmapIntoBothViewsAndTheCaption) {
  TempDir dir;
  const std::string path = WriteBarPicture(dir, "bar.bmp", 60, 100);
  Open(path);
  EXPECT_TRUE(ui_.errors.empty());
  EXPECT_EQ(form_.windowTitle().toStdString(), path);
  EXPECT_EQ(form_.Image1->size(), QSize(60, 100));
  EXPECT_FALSE(form_.Image1->pixmap().isNull());
  EXPECT_EQ(form_.Image2->size(), QSize(46, 90));
  EXPECT_TRUE(form_.Image2->hasScaledContents());
  EXPECT_EQ(ws_->BluePlane[50][25], 40);
}

TEST_F(Window, AFailureIsShownInTheErrorBoxAndTheWindowGoesOn) {
  TempDir dir;
  const std::string missing = (dir / "none.bmp").string();
  Open(missing);
  ASSERT_EQ(ui_.errors.size(), 1u);
  EXPECT_EQ(ui_.errors[0], "Cannot open file " + missing + ": No such file or directory.");
  Open(WriteBarPicture(dir, "bar.bmp", 46, 90));
  EXPECT_EQ(ui_.errors.size(), 1u);
  EXPECT_EQ(form_.windowTitle().toStdString(), (dir / "bar.bmp").string());
}

TEST_F(Window, OpensRunLengthBitmapsAsTheirTwinsAndShowsWhyABrokenOneIsRefused) {
  TempDir dir;
  for (const auto& twins : {testing::RunLength8Twins(), testing::RunLength4Twins()}) {
    const auto plain = dir / "plain.bmp";
    const auto coded = dir / "coded.bmp";
    testing::WriteFileBytes(plain, twins.plain.Bytes());
    testing::WriteFileBytes(coded, twins.coded.Bytes());
    Open(plain.string());
    const auto fromPlain = std::make_unique<Workspace>(*ws_);
    Open(coded.string());
    EXPECT_TRUE(ui_.errors.empty());
    EXPECT_EQ(form_.windowTitle().toStdString(), coded.string());
    EXPECT_TRUE(ws_->Image2 == fromPlain->Image2);
    EXPECT_TRUE(ws_->RedPlane == fromPlain->RedPlane);
  }

  testing::BmpLayout cut = testing::RunLength8Twins().coded;
  cut.codes.resize(cut.codes.size() - 2);  // without the end of bitmap
  const auto broken = dir / "broken.bmp";
  testing::WriteFileBytes(broken, cut.Bytes());
  Open(broken.string());
  ASSERT_EQ(ui_.errors.size(), 1u);
  // The decoder's message, then the file it was about.
  EXPECT_EQ(ui_.errors[0],
            "Bitmap image is not valid. (RLE 資料在第 3 行就結束了，沒有圖尾碼)\n" +
                broken.string());
}

TEST_F(Window, EnterInTheThresholdBoxBinarisesWithTheScrollBarsPosition) {
  TempDir dir;
  Open(WriteBarPicture(dir, "bar.bmp", 46, 90));
  form_.ScrollBar1->setValue(40);
  form_.Edit1->setText("100");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QApplication::sendEvent(form_.Edit1, &enter);
  EXPECT_EQ(form_.Edit1->text(), "40");
  EXPECT_EQ(ws_->Threshold, 40);
  EXPECT_EQ(form_.Edit5->text(), "90");
  EXPECT_EQ(form_.Edit6->text(), "46");
  EXPECT_EQ(form_.Label4->text(), "二值化");
}

TEST_F(Window, SavesTheResultPictureBothWaysAndRestoresTheCaption) {
  TempDir dir;
  const std::string opened = WriteBarPicture(dir, "bar.bmp", 46, 90);
  Open(opened);
  form_.ScrollBar1->setValue(60);
  form_.Button2->click();  // the caption now shows the time taken
  ASSERT_TRUE(form_.windowTitle().startsWith("Form1 -- 執行時間 = "));

  const std::string asBitmap = (dir / "result.jpg").string();
  ui_.saveAnswers.push_back(FileChoice{asBitmap, 2});
  form_.Image21->trigger();  // "Image2": its own kind whatever the entry and name
  EXPECT_EQ(charcell::testing::ReadFileBytes(asBitmap).substr(0, 2), "BM");
  EXPECT_TRUE(form_.windowTitle().startsWith("Form1 -- "));

  const std::string asJpeg = (dir / "result.out").string();
  ui_.saveAnswers.push_back(FileChoice{asJpeg, 2});
  form_.Image11->trigger();  // "Image1" with the JPEG entry
  EXPECT_EQ(charcell::testing::ReadFileBytes(asJpeg).substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(form_.windowTitle().toStdString(), opened);

  const std::string nothing = (dir / "nothing.bmp").string();
  ui_.saveAnswers.push_back(FileChoice{nothing, 4});
  form_.Image11->trigger();  // "Bitmaps" writes nothing
  EXPECT_FALSE(std::filesystem::exists(nothing));
  EXPECT_TRUE(ui_.errors.empty());
}

TEST_F(Window, TypedChainCodeTextIsWhatTheFilesSave) {
  TempDir dir;
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  form_.Memo3->setPlainText("typed\nby hand");
  form_.Button3->click();
  std::filesystem::current_path(previous);
  EXPECT_TRUE(ui_.errors.empty());
  EXPECT_EQ(charcell::testing::ReadFileBytes(dir / "chaincode.txt"), "typed\r\nby hand");
}

}  // namespace
}  // namespace charcell
