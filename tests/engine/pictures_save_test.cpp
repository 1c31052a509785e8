#include "engine/pictures_fixtures.h"
#include "pictures/PictureCommands.h"
#include "platform/BitmapFile.h"
#include "platform/Failure.h"
#include "platform/JpegCodec.h"
#include "platform/ScriptedUi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace charcell {
namespace {

using testing::LargestDifference;
using testing::ReadFileBytes;

constexpr int kAll = 1, kJpg = 2;

// A black-and-white 46 x 90 picture, as a binarisation leaves in the second view.
Bitmap BlackAndWhiteCell() {
  Bitmap picture(CellWidth, CellHeight);
  for (int y = 0; y < CellHeight; ++y) {
    for (int x = 0; x < CellWidth; ++x) {
      const std::uint8_t v = (x > 10 && x < 30 && y > 20 && y < 70) ? 0 : 255;
      for (int c = 0; c < 3; ++c) picture.ScanLine(y)[3 * x + c] = v;
    }
  }
  return picture;
}

class SavePictureTest : public testing::PictureFolder {
 protected:
  void SetUp() override {
    PictureFolder::SetUp();
    ws_->Image1.Picture =
        testing::SmoothPicture(CellWidth, CellHeight);  // the grey or colour source
    ws_->Image2.Picture = BlackAndWhiteCell();
    ws_->OpenDialogFileName = "/pictures/opened last.bmp";
    ws_->Form.Caption = "12.5 ms";
  }

  using Command = void (*)(Workspace&, Ui&);
  void Save(Command command, const std::string& path, int entry) {
    ui_.saveAnswers.push_back(FileChoice{path, entry});
    command(*ws_, ui_);
  }

  std::unique_ptr<Workspace> ws_ = Workspace::Create();
  ScriptedUi ui_;
};

TEST_F(SavePictureTest, TheImage2ItemWritesTheSecondViewAsABitmapWhateverTheEntryOrName) {
  const std::string expected = EncodeBitmapFile(ws_->Image2.Picture);
  for (int entry = 1; entry <= 7; ++entry) {
    const std::string path = Path("result" + std::to_string(entry) + ".jpg");
    Save(SaveImage2Item, path, entry);
    const std::string written = ReadFileBytes(path);
    EXPECT_EQ(written, expected) << "entry " << entry;
    EXPECT_TRUE(DecodeBitmapFile(written) == ws_->Image2.Picture) << "entry " << entry;
  }
  EXPECT_EQ(ws_->Form.Caption, "12.5 ms");
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(SavePictureTest,
       TheImage1ItemWritesBitmapOrJpegOrNothingByEntryAndThenShowsTheOpenedFilesPath) {
  const Bitmap image1 = ws_->Image1.Picture;
  const Bitmap image2 = ws_->Image2.Picture;

  Save(SaveImage1Item, Path("own.bmp"), kAll);
  EXPECT_EQ(ReadFileBytes(Path("own.bmp")), EncodeBitmapFile(image2));
  EXPECT_EQ(ws_->Form.Caption, "/pictures/opened last.bmp");

  ws_->Form.Caption = "12.5 ms";
  Save(SaveImage1Item, Path("as.jpg"), kJpg);
  const std::string jpeg = ReadFileBytes(Path("as.jpg"));
  ASSERT_GE(jpeg.size(), 2u);
  EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
  const Bitmap decoded = DecodeJpeg(jpeg);
  ASSERT_EQ(decoded.Width(), CellWidth);
  ASSERT_EQ(decoded.Height(), CellHeight);
  EXPECT_LE(LargestDifference(decoded, image2), 48);  // hard black-white edges ring a little
  EXPECT_GT(LargestDifference(decoded, image1), 100) << "saved the first view's picture";
  EXPECT_EQ(ws_->Form.Caption, "/pictures/opened last.bmp");

  for (int entry = 3; entry <= 7; ++entry) {
    ws_->Form.Caption = "12.5 ms";
    const std::string path = Path("nothing" + std::to_string(entry) + ".bmp");
    Save(SaveImage1Item, path, entry);
    EXPECT_FALSE(std::filesystem::exists(path)) << "entry " << entry;
    EXPECT_EQ(ws_->Form.Caption, "/pictures/opened last.bmp") << "entry " << entry;
  }
  EXPECT_TRUE(ws_->Image1.Picture == image1);
  EXPECT_TRUE(ws_->Image2.Picture == image2);
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(SavePictureTest, TheImage1ItemEmptiesTheCaptionWhenNoFileWasEverOpened) {
  ws_->OpenDialogFileName.clear();
  Save(SaveImage1Item, Path("x.bmp"), 4);
  EXPECT_EQ(ws_->Form.Caption, "");
}

TEST_F(SavePictureTest, SavingOverAFileReplacesIt) {
  const std::string path = Write("old.bmp", std::string(5000, 'x'));
  Save(SaveImage2Item, path, kAll);
  EXPECT_EQ(ReadFileBytes(path), EncodeBitmapFile(ws_->Image2.Picture));
}

TEST_F(SavePictureTest, AFileThatCannotBeCreatedFailsLeavesNoFileAndKeepsTheCaption) {
  const std::string path = Path("no-such-folder/out.bmp");
  struct Case {
    Command command;
    int entry;
  };
  for (const Case& c :
       {Case{SaveImage1Item, kAll}, Case{SaveImage1Item, kJpg}, Case{SaveImage2Item, 4}}) {
    try {
      Save(c.command, path, c.entry);
      ADD_FAILURE() << "saved, entry " << c.entry;
    } catch (const charcell::Failure& failure) {
      EXPECT_STREQ(failure.what(), ("Cannot create file " + path).c_str());
    }
    EXPECT_EQ(ws_->Form.Caption, "12.5 ms");
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "no-such-folder"));
}

TEST_F(SavePictureTest, WithNoPictureInTheSecondViewNothingIsWrittenAndTheUserIsWarned) {
  ws_->Image2.Picture = Bitmap();
  Save(SaveImage2Item, Path("a.bmp"), kAll);
  EXPECT_EQ(ws_->Form.Caption, "12.5 ms");
  Save(SaveImage1Item, Path("b.bmp"), kAll);
  EXPECT_EQ(ws_->Form.Caption, "/pictures/opened last.bmp");
  Save(SaveImage1Item, Path("c.jpg"), kJpg);
  Save(SaveImage1Item, Path("d.bmp"), 4);  // writes nothing anyway: no warning
  EXPECT_EQ(ui_.messages, std::vector<std::string>(3, kMissingPictureWarning));
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(SavePictureTest, CancellingWritesNothingAndKeepsTheCaption) {
  for (Command command : {SaveImage1Item, SaveImage2Item}) {
    ui_.saveAnswers.push_back(std::nullopt);
    command(*ws_, ui_);
  }
  EXPECT_EQ(ws_->Form.Caption, "12.5 ms");
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  EXPECT_TRUE(ui_.messages.empty());
}

}  // namespace
}  // namespace charcell
