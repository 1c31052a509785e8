#include "engine/pictures_fixtures.h"
#include "imaging/ImagingCommands.h"
#include "pictures/OpenPicture.h"
#include "platform/BitmapFile.h"
#include "platform/Failure.h"
#include "platform/GreyLevels.h"
#include "platform/JpegCodec.h"
#include "platform/PictureFile.h"
#include "road/CharacterRoad.h"

#include <gtest/gtest.h>

#include <span>

namespace charcell {
namespace {

// A 60 x 100 bitmap with a dark block that reaches into the cell.
class CharacterRoad : public testing::PictureFolder {
 protected:
  std::string WritePicture() {
    Bitmap picture(60, 100);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 60; ++x) {
        std::uint8_t* p = picture.ScanLine(y) + 3 * x;
        const bool dark = x >= 10 && x < 40 && y >= 20 && y < 70;
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(dark ? 30 : 220 + (x + y) % 30);
      }
    return Write("character.bmp", EncodeBitmapFile(picture));
  }
};

TEST_F(CharacterRoad, ReportsWhatTheCommandsLeaveAndTheThresholdOfTheLastBinarisation) {
  const std::string path = WritePicture();
  const PictureStep steps[] = {{PictureCommand::Normalise, {}},
                               {PictureCommand::Binarise, 200},
                               {PictureCommand::Binarise, std::nullopt},
                               {PictureCommand::Thin, {}}};
  auto ws = Workspace::Create();
  const CharacterRecord record = MeasureCharacter(*ws, path, steps);

  // The same commands by hand, on a workspace of their own.
  auto byHand = Workspace::Create();
  OpenPictureFile(*byHand, path);
  NormalisePicture(*byHand);
  (void)BinarisePicture(*byHand, 200);
  const int otsu = ProposeOtsuThreshold(*byHand);
  (void)BinarisePicture(*byHand, otsu);
  (void)ThinPicture(*byHand);
  const Measurements expected = MeasureProjections(*byHand).measurements;

  EXPECT_EQ(record.path, path);
  EXPECT_EQ(record.width, 60);
  EXPECT_EQ(record.height, 100);
  EXPECT_EQ(record.threshold, otsu);
  EXPECT_EQ(record.measurements.columns, expected.columns);
  EXPECT_EQ(record.measurements.rows, expected.rows);
  EXPECT_EQ(record.measurements.centreColumn, byHand->ColumnCounts[23]);
  EXPECT_EQ(record.measurements.centreRow, byHand->RowCounts[45]);
  EXPECT_GT(record.measurements.area, 0);
  EXPECT_EQ(record.chainCode, EncodeChainCode(*byHand));
  EXPECT_EQ(ws->ChainCodes, record.chainCode);
}

// Grey levels held in memory (a container's samples, a 2-D array) take a
// road of their own on the usual steps; every size must give the record of
// the bitmap file of the same pixels, on that road and on the general one.
TEST_F(CharacterRoad, GreyLevelsGiveTheRecordOfTheirBitmapFile) {
  const PictureStep usual[] = {{PictureCommand::Normalise, {}}, {PictureCommand::Binarise, std::nullopt}};
  const PictureStep fixed[] = {{PictureCommand::Normalise, {}}, {PictureCommand::Binarise, 100}};
  const PictureStep thinned[] = {
      {PictureCommand::Normalise, {}}, {PictureCommand::Binarise, std::nullopt}, {PictureCommand::Thin, {}}};
  const int sizes[][2] = {{1, 1}, {3, 200}, {15, 40}, {16, 16}, {46, 90}, {130, 40}, {40, 130}, {777, 301}};
  auto ws = Workspace::Create();
  for (const auto& size : sizes) {
    GreyLevels grey{size[0], size[1], {}};
    for (int y = 0; y < size[1]; ++y)
      for (int x = 0; x < size[0]; ++x) {
        const bool ink = 3 * x > size[0] && 3 * x < 2 * size[0] && 4 * y > size[1];
        grey.levels.push_back(static_cast<std::uint8_t>(ink ? 25 + (x * y) % 40 : 215 + (x * 7 + y * 3) % 40));
      }
    const std::string path = Write("grey.bmp", EncodeBitmapFile(BitmapOfGreyLevels(grey)));
    for (const std::span<const PictureStep> road :
         {std::span<const PictureStep>(usual), std::span<const PictureStep>(fixed),
          std::span<const PictureStep>(thinned)}) {
      const CharacterRecord fromFile = MeasureCharacter(*ws, path, road);
      const CharacterRecord fromLevels = MeasureCharacter(*ws, grey, path, road);
      EXPECT_TRUE(fromLevels == fromFile) << size[0] << " x " << size[1] << ", a road of " << road.size() << " steps";
      EXPECT_EQ(fromLevels.width, size[0]);
    }
  }
}

// A batch that writes no feature files asks the road for no texts: the
// record stays the same on every road, from a file and from memory, and the
// texts and lists, which only the feature files would hold, are left empty,
// even after a road that filled them on the same workspace.
TEST_F(CharacterRoad, ARoadWithoutTextsGivesTheSameRecord) {
  const std::string path = WritePicture();
  const Bitmap picture = DecodeBitmapFile(ReadFileBytes(path));
  const PictureStep usual[] = {{PictureCommand::Normalise, {}}, {PictureCommand::Binarise, std::nullopt}};
  const PictureStep thinned[] = {
      {PictureCommand::Normalise, {}}, {PictureCommand::Binarise, std::nullopt}, {PictureCommand::Thin, {}}};
  auto ws = Workspace::Create();
  for (const std::span<const PictureStep> road :
       {std::span<const PictureStep>(usual), std::span<const PictureStep>(thinned)})
    for (const bool fromFile : {true, false}) {
      const auto measure = [&](FeatureTexts texts) {
        return fromFile ? MeasureCharacter(*ws, path, road, std::nullopt, texts)
                        : MeasureCharacter(*ws, picture, path, road, std::nullopt, texts);
      };
      const CharacterRecord filled = measure(FeatureTexts::Fill);
      EXPECT_FALSE(ws->ChainCodeText.empty());
      const CharacterRecord skipped = measure(FeatureTexts::Skip);
      const std::string where = std::to_string(road.size()) + " steps, " + (fromFile ? "from the file" : "from memory");
      EXPECT_TRUE(skipped == filled) << where;
      EXPECT_EQ(ws->ChainCodeText + ws->ColumnCountText + ws->RowCountText, "") << where;
      for (const StringList* list :
           {&ws->ColumnCountList, &ws->RowCountList, &ws->CentreColumnList, &ws->CentreRowList, &ws->AreaList})
        EXPECT_EQ(list->Count(), 0u) << where;
    }
}

// A caller that read a picture file already (a batch worker, its window's
// files together) hands the road their content: the road takes it exactly
// where ReadsFileWhole says it reads the file whole, once, and measures what
// it was given; everywhere else it opens the file itself.
TEST_F(CharacterRoad, ContentReadEarlierIsMeasuredWhereTheRoadReadsTheFileWhole) {
  const Bitmap picture = DecodeBitmapFile(ReadFileBytes(WritePicture()));
  Bitmap other(45, 70);
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 45; ++x) {
      std::uint8_t* p = other.ScanLine(y) + 3 * x;
      p[0] = p[1] = p[2] = static_cast<std::uint8_t>(x > 20 && y > 10 && y < 50 ? 40 : 230);
    }
  // Each file, and a file of the same kind whose content is given instead.
  const std::string bmp = Write("a.bmp", EncodeBitmapFile(picture));
  const std::string givenBmp = Write("given.bmp", EncodeBitmapFile(other));
  const std::string jpeg = Write("a.jpg", EncodeJpeg(picture));
  const std::string givenJpeg = Write("given.jpg", EncodeJpeg(other));
  const std::string broken = Write("broken.bmp", "BM broken");

  const PictureStep usual[] = {{PictureCommand::Normalise, {}}, {PictureCommand::Binarise, std::nullopt}};
  const PictureStep thinned[] = {
      {PictureCommand::Normalise, {}}, {PictureCommand::Binarise, std::nullopt}, {PictureCommand::Thin, {}}};
  const std::optional<GradientRequest> gradient = GradientRequest{};
  const struct {
    std::string path, given;
    std::span<const PictureStep> road;
    std::optional<GradientRequest> gradient;
    bool readWhole;
  } cases[] = {
      {bmp, givenBmp, usual, std::nullopt, true},   {bmp, givenBmp, usual, gradient, true},
      {bmp, givenBmp, thinned, std::nullopt, false}, {jpeg, givenJpeg, usual, std::nullopt, true},
      {jpeg, givenJpeg, usual, gradient, false},     {jpeg, givenJpeg, thinned, std::nullopt, false},
      {broken, givenBmp, usual, std::nullopt, true},
  };
  auto ws = Workspace::Create();
  for (const auto& [path, given, road, gradientAsked, readWhole] : cases) {
    const std::string where =
        path + ", " + std::to_string(road.size()) + " steps" + (gradientAsked ? ", gradient" : "");
    EXPECT_EQ(ReadsFileWhole(path, road, gradientAsked), readWhole) << where;
    const std::string content = ReadFileBytes(given);
    int calls = 0;
    const CharacterRecord record = MeasureCharacter(*ws, path, road, gradientAsked, FeatureTexts::Fill, [&] {
      ++calls;
      return std::string_view(content);
    });
    CharacterRecord expected = MeasureCharacter(*ws, readWhole ? given : path, road, gradientAsked);
    expected.path = path;
    EXPECT_TRUE(record == expected) << where;
    EXPECT_EQ(calls, readWhole ? 1 : 0) << where;
  }
  // The failure of reading the file, thrown where the road asks for its content.
  const Failure refused("Cannot open file x.bmp: No such file or directory", FailureKind::CannotRead, "x.bmp", ENOENT);
  try {
    MeasureCharacter(*ws, bmp, usual, std::nullopt, FeatureTexts::Fill, [&]() -> std::string_view { throw refused; });
    ADD_FAILURE() << "the content's failure was not thrown";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), refused.what());
    EXPECT_EQ(failure.SystemError(), ENOENT);
  }
}

TEST_F(CharacterRoad, WithoutABinarisationThereIsNoThreshold) {
  auto ws = Workspace::Create();
  const CharacterRecord record = MeasureCharacter(*ws, WritePicture(), {});
  EXPECT_FALSE(record.threshold);
  // The work plane was never written: every pixel of the cell counts as black.
  EXPECT_EQ(record.measurements.area, CellWidth * CellHeight);
}

TEST_F(CharacterRoad, AFailureIsThrownWithItsMessage) {
  auto ws = Workspace::Create();
  const std::string missing = Path("missing.bmp");
  try {
    MeasureCharacter(*ws, missing, {});
    FAIL() << "measured a missing file";
  } catch (const Failure& failure) {
    EXPECT_EQ(std::string(failure.what()), "Cannot open file " + missing + ": No such file or directory");
  }
  // Otsu's threshold needs a picture in the second view.
  const PictureStep otsu[] = {{PictureCommand::Binarise, std::nullopt}};
  const auto empty = Workspace::Create();
  EXPECT_THROW(RunPictureStep(*empty, otsu[0]), Failure);
  EXPECT_TRUE(RunPictureStep(*empty, {PictureCommand::Normalise, {}}).pictureMissing);
  EXPECT_TRUE(RunPictureStep(*empty, {PictureCommand::Thin, {}}).pictureMissing);
}

}  // namespace
}  // namespace charcell
