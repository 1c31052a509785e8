#include "app/TForm1.h"
#include "pictures/PictureEntries.h"
#include "platform/BitmapFile.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace charcell {
namespace {

using charcell::testing::ReadFileBytes;
using charcell::testing::TempDir;
using charcell::testing::WriteFileBytes;

constexpr int kAll = 1, kJpg = 2;

// The two items of "存圖": which picture each writes in which kind, and what
// the title shows afterwards.
class SaveItems : public ::testing::Test {
 protected:
  SaveItems() : ws_(Workspace::Create()), form_(*ws_, ui_, [](int) {}) {
    Bitmap picture(CellWidth, CellHeight);
    for (int y = 0; y < CellHeight; ++y)
      for (int x = 0; x < CellWidth; ++x)
        for (int c = 0; c < 3; ++c) picture.ScanLine(y)[3 * x + c] = (x > 10 && x < 30) ? 0 : 255;
    opened_ = (dir_ / "opened last.bmp").string();
    WriteFileBytes(opened_, EncodeBitmapFile(picture));
    ui_.openAnswers.push_back(FileChoice{opened_, kAll});
    form_.N2->trigger();
    form_.setWindowTitle("12.5 ms");
  }

  void Save(QAction* item, const std::string& path, int entry) {
    ui_.saveAnswers.push_back(FileChoice{path, entry});
    item->trigger();
  }
  std::string Title() const { return form_.windowTitle().toStdString(); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  TempDir dir_;
  std::string opened_;
  std::unique_ptr<Workspace> ws_;
  ScriptedUi ui_;
  TForm1 form_;
};

TEST_F(SaveItems, TheImage2ItemWritesABitmapWhateverTheEntryOrNameAndKeepsTheTitle) {
  const std::string expected = EncodeBitmapFile(ws_->Image2);
  for (int entry = 1; entry <= 7; ++entry) {
    const std::string path = Path("result" + std::to_string(entry) + ".jpg");
    Save(form_.Image21, path, entry);
    EXPECT_EQ(ReadFileBytes(path), expected) << "entry " << entry;
  }
  EXPECT_EQ(Title(), "12.5 ms");
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_TRUE(ui_.errors.empty());
}

TEST_F(SaveItems, TheImage1ItemWritesBitmapOrJpegOrNothingByEntryAndThenShowsTheOpenedFilesPath) {
  struct Case {
    int entry;
    const char* name;
    const char* start;  // of the file written, empty for none
  };
  const Case cases[] = {{kAll, "own.bmp", "BM"}, {kJpg, "as.jpg", "\xFF\xD8"}, {3, "n3.bmp", ""},
                        {4, "n4.bmp", ""},       {5, "n5.bmp", ""},         {6, "n6.bmp", ""},
                        {7, "n7.bmp", ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    form_.setWindowTitle("12.5 ms");
    ui_.messages.clear();
    Save(form_.Image11, Path(c.name), c.entry);
    if (*c.start) {
      EXPECT_EQ(ReadFileBytes(Path(c.name)).substr(0, 2), c.start);
      EXPECT_TRUE(ui_.messages.empty());
    } else {
      EXPECT_FALSE(std::filesystem::exists(Path(c.name)));
      // The user is told that nothing was written, under which entry, and
      // which entries would have written the picture.
      ASSERT_EQ(ui_.messages.size(), 1u) << "nothing was written and nothing said so";
      const std::string& told = ui_.messages[0];
      const PictureFilter& entry = kPictureFilters[c.entry - 1];
      for (const std::string& part : {std::string("沒有寫入任何檔案"), Path(c.name),
                                      std::string("「") + entry.description + "」(" + entry.patterns + ")",
                                      std::string("「All」(BMP)"), std::string("「JPEG Image File」(*.jpg)")})
        EXPECT_NE(told.find(part), std::string::npos) << "the box does not say " << part << ": " << told;
    }
    EXPECT_EQ(Title(), opened_);
    EXPECT_TRUE(ui_.errors.empty());
  }
  EXPECT_EQ(ReadFileBytes(Path("own.bmp")), EncodeBitmapFile(ws_->Image2));
}

TEST(SaveItemsBeforeOpening, TheImage1ItemEmptiesTheTitleWhenNoFileWasEverOpened) {
  TempDir dir;
  auto ws = Workspace::Create();
  ScriptedUi ui;
  TForm1 form(*ws, ui, [](int) {});
  ui.saveAnswers.push_back(FileChoice{(dir / "x.bmp").string(), 4});
  form.Image11->trigger();
  EXPECT_EQ(form.windowTitle(), "");
}

TEST_F(SaveItems, AFileThatCannotBeCreatedShowsTheErrorAndKeepsTheTitle) {
  const std::string path = Path("no-such-folder/out.bmp");
  const std::pair<QAction*, int> saves[] = {{form_.Image11, kAll}, {form_.Image11, kJpg}, {form_.Image21, 4}};
  for (const auto& [item, entry] : saves) Save(item, path, entry);
  EXPECT_EQ(ui_.errors, std::vector<std::string>(3, "Cannot create file " + path + ": No such file or directory."));
  EXPECT_EQ(Title(), "12.5 ms");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "no-such-folder"));
}

TEST_F(SaveItems, WithNoPictureInTheSecondViewNothingIsWrittenAndTheUserIsWarned) {
  ws_->Image2 = Bitmap();
  Save(form_.Image21, Path("a.bmp"), kAll);
  EXPECT_EQ(Title(), "12.5 ms");
  Save(form_.Image11, Path("b.bmp"), kAll);
  EXPECT_EQ(Title(), opened_);
  Save(form_.Image11, Path("c.jpg"), kJpg);
  Save(form_.Image11, Path("d.bmp"), 4);  // writes nothing anyway: no warning, only that
  ASSERT_EQ(ui_.messages.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(ui_.messages.begin(), ui_.messages.begin() + 3),
            std::vector<std::string>(3, kMissingPictureWarning));
  EXPECT_NE(ui_.messages[3].find("沒有寫入任何檔案"), std::string::npos) << ui_.messages[3];
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1) << "only the opened file";
}

TEST_F(SaveItems, CancellingWritesNothingAndKeepsTheTitle) {
  for (QAction* item : {form_.Image11, form_.Image21}) {
    ui_.saveAnswers.push_back(std::nullopt);
    item->trigger();
  }
  EXPECT_EQ(Title(), "12.5 ms");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1) << "only the opened file";
  EXPECT_TRUE(ui_.messages.empty());
}

}  // namespace
}  // namespace charcell
