#include "engine/pictures_fixtures.h"
#include "pictures/SavePicture.h"
#include "platform/BitmapFile.h"
#include "platform/Failure.h"
#include "platform/JpegCodec.h"
#include "workspace/MissingPicture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace charcell {
namespace {

using testing::LargestDifference;
using testing::ReadFileBytes;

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
    ws_->Image1 = testing::SmoothPicture(CellWidth, CellHeight);  // the grey or colour source
    ws_->Image2 = BlackAndWhiteCell();
  }

  std::unique_ptr<Workspace> ws_ = Workspace::Create();
};

TEST_F(SavePictureTest, WritesTheSecondViewAsABitmapWhateverTheName) {
  const std::string path = Path("result.jpg");
  SaveResultPicture(*ws_, path, SavedKind::Bitmap);
  const std::string written = ReadFileBytes(path);
  EXPECT_EQ(written, EncodeBitmapFile(ws_->Image2));
  EXPECT_TRUE(DecodeBitmapFile(written) == ws_->Image2);
}

TEST_F(SavePictureTest, WritesTheSecondViewAsAJpegFile) {
  const Bitmap image1 = ws_->Image1;
  const Bitmap image2 = ws_->Image2;
  SaveResultPicture(*ws_, Path("as.out"), SavedKind::Jpeg);
  const std::string jpeg = ReadFileBytes(Path("as.out"));
  ASSERT_GE(jpeg.size(), 2u);
  EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
  const Bitmap decoded = DecodeJpeg(jpeg);
  ASSERT_EQ(decoded.Width(), CellWidth);
  ASSERT_EQ(decoded.Height(), CellHeight);
  EXPECT_LE(LargestDifference(decoded, image2), 48);  // hard black-white edges ring a little
  EXPECT_GT(LargestDifference(decoded, image1), 100) << "saved the first view's picture";
  EXPECT_TRUE(ws_->Image1 == image1);
  EXPECT_TRUE(ws_->Image2 == image2);
}

TEST_F(SavePictureTest, SavingOverAFileReplacesIt) {
  const std::string path = Write("old.bmp", std::string(5000, 'x'));
  SaveResultPicture(*ws_, path, SavedKind::Bitmap);
  EXPECT_EQ(ReadFileBytes(path), EncodeBitmapFile(ws_->Image2));
}

TEST_F(SavePictureTest, AFileThatCannotBeCreatedFailsAndLeavesNoFile) {
  const std::string path = Path("no-such-folder/out.bmp");
  for (const SavedKind kind : {SavedKind::Bitmap, SavedKind::Jpeg}) {
    try {
      SaveResultPicture(*ws_, path, kind);
      ADD_FAILURE() << "saved";
    } catch (const charcell::Failure& failure) {
      EXPECT_STREQ(failure.what(), ("Cannot create file " + path + ": No such file or directory").c_str());
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "no-such-folder"));
}

TEST_F(SavePictureTest, WithNoPictureInTheSecondViewNothingIsWritten) {
  ws_->Image2 = Bitmap();
  EXPECT_THROW(SaveResultPicture(*ws_, Path("a.bmp"), SavedKind::Bitmap), MissingPicture);
  EXPECT_THROW(SaveResultPicture(*ws_, Path("b.jpg"), SavedKind::Jpeg), MissingPicture);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

}  // namespace
}  // namespace charcell
