/*
 * Runs the grey-level and negative commands on small pictures held in a workspace and checks the
 * second view, the work plane and the flags they leave. The grey level is taken from the first
 * picture's bytes, while the negative is taken from planes: the colour planes when ProcessedFlag
 * is 0, the filter plane when it is 1. Each test starts from a work plane filled with a marker, so
 * a cell that a command did not write can be told from one it did.
 */
#include "engine/imaging_pixels_fixtures.h"
#include "imaging/ImagingCommands.h"

#include <gtest/gtest.h>

#include <string>

namespace charcell {
namespace {

using testing::Bgr;
using testing::Painted;
using testing::Pattern;
using testing::PixelAt;
using testing::SetPixel;
using testing::Solid;

class GreyAndNegativeTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::FillPlane(ws->WorkPlane, 7); }

  // Opening a picture shows it in both views and fills the colour planes.
  void Open(const Bitmap& picture) {
    ws->Image1 = picture;
    ws->Image2 = picture;
    testing::FillColourPlanes(*ws, picture);
    // With the flag at 0 the negative reads the colour planes filled just above; a test that wants
    // the filter plane sets it to 1 after this call.
    ws->ProcessedFlag = 0;
  }

  std::unique_ptr<Workspace> ws = Workspace::Create();
};

TEST_F(GreyAndNegativeTest, GreyLevelConvertsTheFirstPictureFromItsOwnBytes) {
  const Bitmap picture = Painted(3, 2, [](int x, int y) {
    const Bgr pixels[2][3] = {{{100, 150, 200}, {255, 0, 0}, {0, 255, 0}}, {{0, 0, 255}, {255, 255, 255}, {0, 0, 0}}};
    return pixels[y][x];
  });
  Open(picture);
  // Differs from the first picture in size and colour, so a 3 x 2 result with the right greys can
  // only come from Image1.
  ws->Image2 = Solid(46, 90, {0, 0, 0});  // what a binarisation showed
  testing::FillPlane(ws->BluePlane, 0);           // the planes are not the source

  EXPECT_EQ(MakeGreyLevelPicture(*ws), PictureCheck::Present);

  const int greys[2][3] = {{140, 76, 149}, {29, 255, 0}};
  const Bitmap& grey = ws->Image2;
  // The sizes are asserted because PixelAt does no bounds check of its own.
  ASSERT_EQ(grey.Width(), 3);
  ASSERT_EQ(grey.Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const int g = greys[y][x];
      EXPECT_EQ(PixelAt(grey, x, y), (Bgr{g, g, g})) << x << ", " << y;
      EXPECT_EQ(ws->WorkPlane[y][x], g) << x << ", " << y;
    }
  // The first cell right of the picture and the first below it keep the marker.
  EXPECT_EQ(ws->WorkPlane[0][3], 7);
  EXPECT_EQ(ws->WorkPlane[2][0], 7);
  // The last pixel in row order, (2, 1), is black, and its level is 0.
  EXPECT_EQ(ws->PixelValue, 0);
  EXPECT_EQ(ws->Image1, picture);
  EXPECT_EQ(ws->ProcessedFlag, 0);
}

TEST_F(GreyAndNegativeTest, NegativeOfTheColourPlanesIgnoresTheGreyPictureShownAndRepeatsAlike) {
  Open(Painted(4, 3, Pattern));
  ws->BluePlane[1][2] = 10;
  ws->GreenPlane[1][2] = 20;
  // 286 has the low byte 30, so the negative's red is 255 - 30 = 225.
  ws->RedPlane[1][2] = 30 + 256;  // only the low byte counts

  ASSERT_EQ(MakeGreyLevelPicture(*ws), PictureCheck::Present);
  // A copy, so that a write to the plane by either negative below would show.
  const auto workPlaneAfterGrey = ws->WorkPlane;
  // A negative made from the picture shown would turn back on the second run; one made from the
  // planes comes out the same.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(InvertPicture(*ws), PictureCheck::Present);
    const Bitmap& negative = ws->Image2;
    ASSERT_EQ(negative.Width(), 4);
    ASSERT_EQ(negative.Height(), 3);
    EXPECT_EQ(PixelAt(negative, 2, 1), (Bgr{245, 235, 225}));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        if (x != 2 || y != 1) {
          const Bgr c = Pattern(x, y);
          ASSERT_EQ(PixelAt(negative, x, y), (Bgr{255 - c[0], 255 - c[1], 255 - c[2]})) << x << ", " << y;
        }
    EXPECT_EQ(ws->WorkPlane, workPlaneAfterGrey);
  }
}

TEST_F(GreyAndNegativeTest, NegativeOfTheFilterPlaneAlsoGoesIntoWorkPlane) {
  Open(Painted(CellWidth, CellHeight, Pattern));
  ws->ProcessedFlag = 1;  // as after a binarisation, with no filter run yet
  ASSERT_EQ(InvertPicture(*ws), PictureCheck::Present);
  EXPECT_EQ(ws->Image2, Solid(CellWidth, CellHeight, {255, 255, 255}));
  EXPECT_EQ(ws->WorkPlane[89][45], 255);
  EXPECT_EQ(ws->WorkPlane[90][0], 7);
  EXPECT_EQ(ws->WorkPlane[0][46], 7);

  // Planes are indexed row first, so this cell is pixel (4, 3) of the picture.
  ws->FilterPlane[3][4] = 255;
  ws->FilterPlane[5][6] = 100;
  ASSERT_EQ(InvertPicture(*ws), PictureCheck::Present);
  EXPECT_EQ(PixelAt(ws->Image2, 4, 3), (Bgr{0, 0, 0}));
  EXPECT_EQ(PixelAt(ws->Image2, 6, 5), (Bgr{155, 155, 155}));
  EXPECT_EQ(PixelAt(ws->Image2, 0, 0), (Bgr{255, 255, 255}));
  EXPECT_EQ(ws->WorkPlane[3][4], 0);
  EXPECT_EQ(ws->WorkPlane[5][6], 155);
  EXPECT_EQ(ws->ProcessedFlag, 1);
}

// The planes end at 320: beyond them the grey level still has the pixel's own
// bytes, while the negative has no plane cell and leaves the pixel alone.
TEST_F(GreyAndNegativeTest, PicturesLargerThanThePlanesStayWithinThem) {
  Bitmap picture = Solid(330, 325, {100, 150, 200});
  SetPixel(picture, 329, 324, {255, 0, 0});
  Open(picture);

  ASSERT_EQ(MakeGreyLevelPicture(*ws), PictureCheck::Present);
  EXPECT_EQ(PixelAt(ws->Image2, 329, 324), (Bgr{76, 76, 76}));
  EXPECT_EQ(PixelAt(ws->Image2, 319, 319), (Bgr{140, 140, 140}));
  EXPECT_EQ(ws->WorkPlane[319][319], 140);

  // Puts the colours back over the grey result, so the second view holds the original again before
  // the negative.
  ws->Image2 = picture;
  ASSERT_EQ(InvertPicture(*ws), PictureCheck::Present);
  EXPECT_EQ(PixelAt(ws->Image2, 319, 319), (Bgr{155, 105, 55}));
  // Column 320 is the first without a plane cell, next to the last inverted one at 319.
  EXPECT_EQ(PixelAt(ws->Image2, 320, 0), (Bgr{100, 150, 200}));
  EXPECT_EQ(PixelAt(ws->Image2, 329, 324), (Bgr{255, 0, 0}));
}

TEST_F(GreyAndNegativeTest, WithoutAPictureBothWarnAndShowAnEmptyPicture) {
  for (auto command : {MakeGreyLevelPicture, InvertPicture}) {
    ws->Image2 = Bitmap();
    EXPECT_EQ(command(*ws), PictureCheck::Missing);
    EXPECT_TRUE(ws->Image2.Empty());
    EXPECT_EQ(ws->WorkPlane[0][0], 7);
  }
}

}  // namespace
}  // namespace charcell
