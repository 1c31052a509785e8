#include "app/TForm1.h"
#include "features/CommaText.h"
#include "imaging/ImagingCommands.h"
#include "platform/BitmapFile.h"
#include "platform/JpegCodec.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>

namespace charcell {
namespace {

using charcell::testing::TempDir;
using charcell::testing::WriteFileBytes;

// A 60 x 100 picture: a dark bar in the cell on a light, slightly coloured ground.
Bitmap BarPicture() {
  Bitmap picture(60, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 60; ++x) {
      std::uint8_t* p = picture.ScanLine(y) + 3 * x;
      const bool dark = x >= 10 && x < 20 && y >= 20 && y < 70;
      p[0] = static_cast<std::uint8_t>(dark ? 20 : 220 + x % 30);
      p[1] = static_cast<std::uint8_t>(dark ? 30 : 210);
      p[2] = static_cast<std::uint8_t>(dark ? 40 : 200 + y % 50);
    }
  return picture;
}

// What each handler writes into the controls from the values its command
// returns: the texts, their formats, and the title.
class HandlerTexts : public ::testing::Test {
 protected:
  HandlerTexts() : ws_(Workspace::Create()), form_(*ws_, ui_, [](int) {}) {}

  void Open(int entry = 1) {
    path_ = (dir_ / "bar.bmp").string();
    WriteFileBytes(path_, EncodeBitmapFile(BarPicture()));
    ui_.openAnswers.push_back(FileChoice{path_, entry});
    form_.N2->trigger();
  }

  static std::vector<double> Points(QChartView* chart) {
    std::vector<double> values;
    for (const QPointF& p : static_cast<QLineSeries*>(chart->chart()->series().front())->points())
      values.push_back(p.y());
    return values;
  }

  TempDir dir_;
  std::string path_;
  std::unique_ptr<Workspace> ws_;
  ScriptedUi ui_;
  TForm1 form_;
};

TEST_F(HandlerTexts, EachPictureCommandNamesItselfAboveTheViews) {
  Open();
  const std::pair<const char*, std::function<void()>> commands[] = {
      {"二值化", [&] { form_.ScrollBar1->setValue(100); }}, {"灰階化   ", [&] { form_.N11->trigger(); }},
      {"負影像   ", [&] { form_.N10->trigger(); }},         {"Laplacian II  ", [&] { form_.N9->trigger(); }},
      {"高通濾波器   ", [&] { form_.N7->trigger(); }},      {"細化   ", [&] { form_.N8->trigger(); }},
  };
  for (const auto& [name, run] : commands) {
    run();
    EXPECT_EQ(form_.Label4->text().toStdString(), name);
  }
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_TRUE(ui_.errors.empty());
}

TEST_F(HandlerTexts, TheBinarisationShowsTheThresholdAndTheSizeOfThePictureItDrewOn) {
  Open();  // not normalised: the canvas is the opened picture
  form_.ScrollBar1->setValue(90);
  EXPECT_EQ(form_.Edit1->text(), "90");
  EXPECT_EQ(form_.Edit5->text(), "100");
  EXPECT_EQ(form_.Edit6->text(), "60");
  EXPECT_EQ(ws_->Threshold, 90);
}

TEST_F(HandlerTexts, TheFeaturesFillTheChartsTheMemosAndTheCentreLineBoxes) {
  Open();
  form_.Button2->click();
  form_.ScrollBar1->setValue(128);
  EXPECT_TRUE(Points(form_.Chart1).empty());
  form_.Button1->click();

  const std::string columns = CommaText(ws_->ColumnCounts);
  EXPECT_EQ(form_.Memo1->toPlainText().toStdString(), columns + " ");
  EXPECT_EQ(form_.Memo2->toPlainText().toStdString(), CommaText(ws_->RowCounts) + " ");
  EXPECT_EQ(form_.Edit2->text().toStdString(), std::to_string(ws_->ColumnCounts[23]));
  EXPECT_EQ(form_.Edit3->text().toStdString(), std::to_string(ws_->RowCounts[45]));
  int area = 0;
  for (const auto count : ws_->ColumnCounts) area += count;
  ASSERT_GT(area, 0);
  EXPECT_EQ(form_.Edit4->text().toStdString(), std::to_string(area));
  const std::vector<double> columnPoints = Points(form_.Chart1);
  ASSERT_EQ(columnPoints.size(), std::size_t(CellWidth));
  for (int x = 0; x < CellWidth; ++x) EXPECT_EQ(columnPoints[x], ws_->ColumnCounts[x]) << x;
  EXPECT_EQ(Points(form_.Chart2).size(), std::size_t(CellHeight));
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(HandlerTexts, TheChainCodeShowsItsCodesAndTheirNumber) {
  Open();
  form_.Button2->click();
  form_.ScrollBar1->setValue(128);
  form_.Button4->click();
  ASSERT_FALSE(ws_->ChainCodes.empty());
  EXPECT_EQ(form_.Memo3->toPlainText().toStdString(), CommaText(ws_->ChainCodes) + " ");
  EXPECT_EQ(form_.Edit7->text().toStdString(), std::to_string(ws_->ChainCodes.size()));
}

TEST_F(HandlerTexts, OtsuShowsItsProposalAndLeavesTheThresholdAlone) {
  form_.Button5->click();  // nothing in the second view yet
  EXPECT_EQ(ui_.messages, std::vector<std::string>{kMissingPictureWarning});
  EXPECT_TRUE(form_.Edit8->text().isEmpty());

  Open();
  form_.ScrollBar1->setValue(12);
  form_.Button5->click();
  EXPECT_EQ(form_.Edit8->text().toStdString(), std::to_string(ProposeOtsuThreshold(*ws_)));
  EXPECT_EQ(form_.Edit1->text(), "12");
  EXPECT_EQ(form_.ScrollBar1->value(), 12);
  EXPECT_EQ(ui_.messages.size(), 1u);
}

TEST_F(HandlerTexts, TheNormalisationShowsItsTimeInTheTitleOrOnlyWarns) {
  form_.Button2->click();
  EXPECT_EQ(ui_.messages, std::vector<std::string>{kMissingPictureWarning});
  EXPECT_EQ(form_.windowTitle(), "Form1");
  EXPECT_EQ(form_.Image1->size(), QSize(320, 240));

  Open();
  form_.Button2->click();
  const std::string title = form_.windowTitle().toStdString();
  const std::string prefix = "Form1 -- 執行時間 = ";
  ASSERT_EQ(title.rfind(prefix, 0), 0u) << title;
  EXPECT_GE(std::stod(title.substr(prefix.size())), 0.0);
  EXPECT_TRUE(title.ends_with(" ms."));
  EXPECT_EQ(form_.Image1->size(), QSize(CellWidth, CellHeight));
  EXPECT_EQ(ui_.messages.size(), 1u);
}

// The views' settings are the window's: the first view fits its picture once
// a file has been chosen, the second stretches its picture once the views have
// been given one.
TEST_F(HandlerTexts, AFirstViewWithoutAPictureKeepsItsSize) {
  Open(4);  // "Bitmaps": the views are not given the picture, the planes are
  EXPECT_TRUE(ui_.errors.empty());
  EXPECT_TRUE(ws_->Image1.Empty());
  EXPECT_EQ(form_.Image1->size(), QSize(320, 240));
  EXPECT_TRUE(form_.Image2->hasScaledContents());
  EXPECT_EQ(form_.windowTitle().toStdString(), path_);
}

TEST_F(HandlerTexts, AFailureBeforeTheViewsLeavesTheSecondViewUnstretchedAndTheTitleAlone) {
  const std::string path = (dir_ / "really-a-bitmap.jpg").string();
  WriteFileBytes(path, EncodeBitmapFile(BarPicture()));
  ui_.openAnswers.push_back(FileChoice{path, 2});  // the JPEG entry
  form_.N2->trigger();
  ASSERT_EQ(ui_.errors.size(), 1u);
  EXPECT_FALSE(form_.Image2->hasScaledContents());
  EXPECT_EQ(form_.windowTitle(), "Form1");

  // "Bitmaps" passes the views' step, then finds no bitmap file.
  const std::string photo = (dir_ / "photo.jpg").string();
  WriteFileBytes(photo, EncodeJpeg(BarPicture()));
  ui_.openAnswers.push_back(FileChoice{photo, 4});
  form_.N2->trigger();
  ASSERT_EQ(ui_.errors.size(), 2u);
  EXPECT_EQ(ui_.errors[1].rfind("Bitmap image is not valid.", 0), 0u) << ui_.errors[1];
  EXPECT_TRUE(ui_.errors[1].ends_with("\n" + photo)) << ui_.errors[1];
  EXPECT_TRUE(form_.Image2->hasScaledContents());
  EXPECT_EQ(form_.windowTitle(), "Form1");
}

TEST_F(HandlerTexts, CancellingTheOpenDialogChangesNothing) {
  Open();
  form_.Button2->click();
  const QString title = form_.windowTitle();
  const Bitmap first = ws_->Image1;
  ui_.openAnswers.push_back(std::nullopt);
  form_.N2->trigger();
  EXPECT_EQ(form_.windowTitle(), title);
  EXPECT_TRUE(ws_->Image1 == first);
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_TRUE(ui_.errors.empty());
}


// A bitmap file with the 12-byte header of the oldest kind, which holds no
// 16-bit pixels, and four bytes of pixels whatever its size says.
std::string CoreHeaderBitmap(std::uint16_t width, std::uint16_t height, std::uint16_t bits) {
  std::string bytes = "BM";
  const auto put = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(30, 4), put(0, 4), put(26, 4);                                 // file size, reserved, pixels' offset
  put(12, 4), put(width, 2), put(height, 2), put(1, 2), put(bits, 2);  // header size, width, height, planes, bits
  put(0, 4);                                                         // the pixels, padded
  return bytes;
}

// The error box speaks the window's language: the messages of the program's
// own making are in Traditional Chinese, and so are the reasons it adds to
// the platform's sentences, which stay word for word.
TEST_F(HandlerTexts, TheErrorBoxSaysTheProgramsOwnMessagesInTraditionalChinese) {
  const auto in = [&](const std::string& name) { return (dir_ / name).string(); };
  struct Case {
    std::string name, bytes, box;
  };
  const Case cases[] = {
      {"empty.bmp", "", "Bitmap image is not valid. (檔案是空的)\n" + in("empty.bmp")},
      {"old.bmp", CoreHeaderBitmap(1, 1, 16),
       "Bitmap image is not valid. (12 位元組的標頭配上每點 16 位元)\n" + in("old.bmp")},
      {"huge.bmp", CoreHeaderBitmap(6000, 6000, 24),
       "圖太大，不能開啟：6000 x 6000 點，超過一張圖最多的 5792 x 5792 點。請先把圖縮小。\n" + in("huge.bmp")},
      {"noise.png", "no picture at all", "檔案 " + in("noise.png") + " 不是圖：沒有一種讀取器認得它的內容。"},
      {"100%1 %2.png", "no picture at all", "檔案 " + in("100%1 %2.png") + " 不是圖：沒有一種讀取器認得它的內容。"},
      {"drawing.emf", "", "本程式不能顯示中繼檔 (.emf、.wmf) 的圖。\n" + in("drawing.emf")},
      // The platform's own words.
      {"notes.txt", "", "Unknown picture file extension (.txt)\n" + in("notes.txt")},
      {"cut.jpg", "\xFF\xD8\xFF", "Premature end of JPEG file.\n" + in("cut.jpg")},
  };
  for (const Case& c : cases) {
    WriteFileBytes(in(c.name), c.bytes);
    ui_.openAnswers.push_back(FileChoice{in(c.name), 1});
    form_.N2->trigger();
    ASSERT_EQ(ui_.errors.size(), 1u) << c.name;
    EXPECT_EQ(ui_.errors.front(), c.box);
    ui_.errors.clear();
  }
  ui_.openAnswers.push_back(FileChoice{in("missing.bmp"), 1});
  form_.N2->trigger();
  EXPECT_EQ(ui_.errors, std::vector<std::string>{"Cannot open file " + in("missing.bmp") + ": No such file or directory."});
}

}  // namespace
}  // namespace charcell
