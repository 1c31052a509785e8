#include "features/FeatureCommands.h"
#include "imaging/ImagingCommands.h"
#include "pictures/OpenPicture.h"
#include "platform/BitmapFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace charcell {
namespace {

// Commands hand their results on through the workspace; these runs go through
// several of them the way a user would, starting from a bitmap file.
class CommandSequence : public ::testing::Test {
 protected:
  // A 60 x 100 colour picture with a dark block that reaches into the cell.
  void OpenPicture60x100() {
    Bitmap picture(60, 100);
    for (int y = 0; y < 100; ++y) {
      std::uint8_t* pixel = picture.ScanLine(y);
      for (int x = 0; x < 60; ++x, pixel += 3) {
        // Pure black reaches beyond the cell, where only the thinning changes it.
        const bool dark = x >= 10 && x < 58 && y >= 20 && y < 70;
        pixel[0] = static_cast<std::uint8_t>(dark ? 0 : 200 + x % 50);
        pixel[1] = static_cast<std::uint8_t>(dark ? 0 : 190);
        pixel[2] = static_cast<std::uint8_t>(dark ? 0 : 180 + y % 70);
      }
    }
    const auto path = dir_ / "picture.bmp";
    testing::WriteFileBytes(path, EncodeBitmapFile(picture));
    OpenPictureFile(*ws_, path.string());
  }

  void Binarise(int threshold) { ASSERT_EQ(BinarisePicture(*ws_, threshold).check, PictureCheck::Present); }

  static int Blue(const Bitmap& picture, int x, int y) { return picture.ScanLine(y)[3 * x]; }

  testing::TempDir dir_;
  std::unique_ptr<Workspace> ws_ = Workspace::Create();
};

TEST_F(CommandSequence, ContourThenNegativeInvertsTheContour) {
  OpenPicture60x100();
  NormalisePicture(*ws_);
  Binarise(128);
  ASSERT_EQ(ExtractContour(*ws_), PictureCheck::Present);
  ASSERT_EQ(ws_->ProcessedFlag, 1);
  const Plane contour = ws_->FilterPlane;
  ASSERT_EQ(InvertPicture(*ws_), PictureCheck::Present);
  for (int y = 0; y < CellHeight; ++y)
    for (int x = 0; x < CellWidth; ++x) {
      ASSERT_EQ(ws_->WorkPlane[y][x], 255 - contour[y][x]) << x << "," << y;
      ASSERT_EQ(Blue(ws_->Image2, x, y), 255 - contour[y][x]) << x << "," << y;
    }
}

TEST_F(CommandSequence, HighPassThenNegativeAfterOpeningInvertsTheColourPlanes) {
  OpenPicture60x100();
  ASSERT_EQ(ApplyHighPass(*ws_), PictureCheck::Present);
  ASSERT_EQ(ws_->ProcessedFlag, 0);
  const Plane filtered = ws_->WorkPlane;
  ASSERT_EQ(InvertPicture(*ws_), PictureCheck::Present);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 60; ++x) {
      const std::uint8_t* pixel = ws_->Image2.ScanLine(y) + 3 * x;
      ASSERT_EQ(pixel[0], 255 - ws_->BluePlane[y][x]);
      ASSERT_EQ(pixel[2], 255 - ws_->RedPlane[y][x]);
    }
  EXPECT_EQ(ws_->WorkPlane, filtered) << "the negative of the colour planes leaves the work plane alone";
}

TEST_F(CommandSequence, AfterThinningTheNextBinarisationDrawsOnTheThinnedPictureAndTheOneAfterOnTheFirst) {
  OpenPicture60x100();  // not normalised: the canvases differ outside the cell
  Binarise(100);
  ASSERT_EQ(ThinPicture(*ws_), PictureCheck::Present);
  ASSERT_EQ(ws_->SourceSelector, 1);
  const Bitmap thinned = ws_->Image2;
  // A pixel outside the cell that the thinning turned white shows which
  // picture each binarisation drew on.
  int x = CellWidth, y = 0;
  while (y < 100 && Blue(thinned, x, y) == Blue(ws_->Image1, x, y))
    if (++x == 60) x = CellWidth, ++y;
  ASSERT_LT(y, 100) << "the thinning changed nothing outside the cell";
  Binarise(100);
  EXPECT_EQ(ws_->SourceSelector, 0);
  EXPECT_EQ(Blue(ws_->Image2, x, y), Blue(thinned, x, y));
  Binarise(100);
  EXPECT_EQ(Blue(ws_->Image2, x, y), Blue(ws_->Image1, x, y));
}

}  // namespace
}  // namespace charcell
