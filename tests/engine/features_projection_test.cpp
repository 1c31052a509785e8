#include "features/CellPicture.h"
#include "features/FeatureCharts.h"
#include "features/FeatureCommands.h"
#include "features_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace charcell {
namespace {

using testing::GreyAt;
using testing::GreyPicture;
using testing::PaintBlack;
using testing::WhiteWorkspace;

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

struct CountCase {
  const char* name;
  std::function<void(Workspace&)> paint;  // on a white work plane
  int everyColumn;                        // count of the columns not listed below
  std::map<int, int> columns;
  int everyRow;
  std::map<int, int> rows;
  const char* edit2;
  const char* edit3;
  const char* edit4;
};

TEST(FeaturesProjection, CountsOnlyExactZeroInsideTheCell) {
  const CountCase cases[] = {
      {"blank cell", [](Workspace&) {}, 0, {}, 0, {}, "0", "0", "0"},
      {"never-written plane",
       [](Workspace& ws) {
         for (auto& row : ws.WorkPlane) row.fill(0);
       },
       90, {}, 46, {}, "90", "46", "4140"},
      {"centre pixel", [](Workspace& ws) { PaintBlack(ws, {{45, 23}}); }, 0, {{23, 1}}, 0, {{45, 1}},
       "1", "1", "1"},
      {"pixel left of the centre column", [](Workspace& ws) { PaintBlack(ws, {{45, 22}}); }, 0,
       {{22, 1}}, 0, {{45, 1}}, "0", "1", "1"},
      {"corners of the cell", [](Workspace& ws) { PaintBlack(ws, {{0, 0}, {0, 45}, {89, 0}, {89, 45}}); },
       0, {{0, 2}, {45, 2}}, 0, {{0, 2}, {89, 2}}, "0", "0", "4"},
      {"black outside the cell",
       [](Workspace& ws) {
         for (int y = 0; y < PlaneSize; ++y)
           for (int x = 0; x < PlaneSize; ++x)
             if (y >= CellHeight || x >= CellWidth) ws.WorkPlane[y][x] = 0;
       },
       0, {}, 0, {}, "0", "0", "0"},
      {"grey values",
       [](Workspace& ws) {
         ws.WorkPlane[45][23] = 1;
         ws.WorkPlane[10][10] = 128;
         ws.WorkPlane[20][5] = 254;
         ws.WorkPlane[30][7] = 256;  // its low byte is 0, but the value is not
         ws.WorkPlane[40][9] = -1;
       },
       0, {}, 0, {}, "0", "0", "0"},
      {"a column of ten and a row of five",
       [](Workspace& ws) {
         for (int y = 60; y < 70; ++y) ws.WorkPlane[y][23] = 0;
         for (int x = 30; x < 35; ++x) ws.WorkPlane[45][x] = 0;
       },
       0, {{23, 10}, {30, 1}, {31, 1}, {32, 1}, {33, 1}, {34, 1}}, 0, {{45, 5}, {60, 1}, {61, 1}, {62, 1}, {63, 1}, {64, 1}, {65, 1}, {66, 1}, {67, 1}, {68, 1}, {69, 1}},
       "10", "5", "15"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto ws = WhiteWorkspace();
    c.paint(*ws);
    const Plane before = ws->WorkPlane;
    EXPECT_TRUE(ColumnChart(*ws).values.empty()) << "no points before the first run";
    const ProjectionRun run = MeasureProjections(*ws);
    const Measurements& m = run.measurements;
    const LineChart columnChart = ColumnChart(*ws);
    const LineChart rowChart = RowChart(*ws);

    std::string columnText;
    for (int x = 0; x < CellWidth; ++x) {
      const int want = c.columns.count(x) ? c.columns.at(x) : c.everyColumn;
      EXPECT_EQ(ws->ColumnCounts[x], want) << "column " << x;
      ASSERT_EQ(ws->ColumnCountList.Count(), std::size_t(CellWidth));
      EXPECT_EQ(ws->ColumnCountList.Lines()[x], std::to_string(want));
      EXPECT_EQ(m.columns[x], want);
      EXPECT_EQ(columnChart.values[x], want);
      columnText += std::to_string(want) + ",";
    }
    std::string rowText;
    for (int y = 0; y < CellHeight; ++y) {
      const int want = c.rows.count(y) ? c.rows.at(y) : c.everyRow;
      EXPECT_EQ(ws->RowCounts[y], want) << "row " << y;
      ASSERT_EQ(ws->RowCountList.Count(), std::size_t(CellHeight));
      EXPECT_EQ(ws->RowCountList.Lines()[y], std::to_string(want));
      EXPECT_EQ(m.rows[y], want);
      EXPECT_EQ(rowChart.values[y], want);
      rowText += std::to_string(want) + ",";
    }
    EXPECT_EQ(columnChart.values.size(), std::size_t(CellWidth));
    EXPECT_EQ(rowChart.values.size(), std::size_t(CellHeight));
    EXPECT_EQ(columnChart.title, "投影至X方向的黑點數");
    EXPECT_EQ(rowChart.title, "投影至Y方向的黑點數");
    EXPECT_EQ(ws->ColumnCountText, columnText);
    EXPECT_EQ(ws->RowCountText, rowText);
    EXPECT_EQ(std::to_string(m.centreColumn), c.edit2);
    EXPECT_EQ(std::to_string(m.centreRow), c.edit3);
    EXPECT_EQ(std::to_string(m.area), c.edit4);
    EXPECT_EQ(ws->CentreColumnList.Lines(), std::vector<std::string>{c.edit2});
    EXPECT_EQ(ws->CentreRowList.Lines(), std::vector<std::string>{c.edit3});
    EXPECT_EQ(ws->AreaList.Lines(), std::vector<std::string>{std::string("面積") + c.edit4});
    for (int y = 0; y < CellHeight; ++y)
      for (int x = 0; x < CellWidth; ++x) ASSERT_EQ(ws->CellCopy[y][x], before[y][x]) << y << "," << x;
    EXPECT_TRUE(ws->WorkPlane == before);
  }
}

TEST(FeaturesProjection, BlankCellGivesTheLiteralTexts) {
  auto ws = WhiteWorkspace();
  MeasureProjections(*ws);
  EXPECT_EQ(ws->ColumnCountText, Repeat("0,", 46));
  EXPECT_EQ(ws->RowCountText, Repeat("0,", 90));
  EXPECT_EQ(ws->AreaList.Lines().front(), "面積0");
}

TEST(FeaturesProjection, WarnsWithoutAFirstPictureAndMeasuresAllTheSame) {
  for (const bool withPicture : {false, true}) {
    SCOPED_TRACE(withPicture ? "with a picture" : "without a picture");
    auto ws = WhiteWorkspace();
    PaintBlack(*ws, {{45, 23}});
    if (withPicture) ws->Image1 = GreyPicture(46, 90);
    const ProjectionRun run = MeasureProjections(*ws);
    EXPECT_EQ(run.check, withPicture ? PictureCheck::Present : PictureCheck::Missing);
    EXPECT_EQ(run.measurements.area, 1);
  }
}

TEST(FeaturesProjection, ASecondPressReplacesEverythingAndAccumulatesNothing) {
  auto ws = WhiteWorkspace();
  ws->Image1 = GreyPicture(46, 90);
  ws->Image2 = GreyPicture(46, 90);
  // Something else first, so that a left-over would show.
  for (auto& row : ws->WorkPlane) row.fill(0);
  MeasureProjections(*ws);
  for (auto& row : ws->WorkPlane) row.fill(255);
  PaintBlack(*ws, {{3, 4}, {3, 5}});
  MeasureProjections(*ws);
  const auto first = std::make_tuple(ws->ColumnCountList.Lines(), ws->RowCountList.Lines(),
                                     ws->CentreColumnList.Lines(), ws->CentreRowList.Lines(),
                                     ws->AreaList.Lines(), ws->ColumnCountText, ws->RowCountText,
                                     ws->Image3);
  MeasureProjections(*ws);
  const auto second = std::make_tuple(ws->ColumnCountList.Lines(), ws->RowCountList.Lines(),
                                      ws->CentreColumnList.Lines(), ws->CentreRowList.Lines(),
                                      ws->AreaList.Lines(), ws->ColumnCountText, ws->RowCountText,
                                      ws->Image3);
  EXPECT_TRUE(first == second);
  EXPECT_EQ(ws->AreaList.Lines(), std::vector<std::string>{"面積2"});
  EXPECT_EQ(ColumnChart(*ws).values.size(), std::size_t(CellWidth));
  EXPECT_EQ(ws->ColumnCountText.size(), std::size_t(46 * 2));
}

struct CanvasCase {
  const char* name;
  int width;
  int height;
};

// Both commands draw their cell this way; the canvas may be any size.
TEST(FeaturesCellPicture, WritesTheLowByteWhereCanvasAndCellOverlap) {
  CellGrid values;
  for (int y = 0; y < CellHeight; ++y)
    for (int x = 0; x < CellWidth; ++x) values[y][x] = (y * CellWidth + x) % 3 == 0 ? 0 : 255;
  values[2][1] = 300;  // low byte 44
  values[1][2] = -1;   // low byte 255
  const CanvasCase cases[] = {
      {"the cell's own size", 46, 90},
      {"larger than the cell", 60, 100},
      {"narrower and shorter", 20, 30},
      {"one pixel", 1, 1},
      {"wide and flat", 400, 3},
      {"no picture", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap canvas = c.width == 0 ? Bitmap() : GreyPicture(c.width, c.height);
    const Bitmap picture = DrawCellOnCopy(canvas, values);
    ASSERT_EQ(picture.Width(), canvas.Width());
    ASSERT_EQ(picture.Height(), canvas.Height());
    EXPECT_EQ(picture.Empty(), canvas.Empty());
    for (int y = 0; y < picture.Height(); ++y)
      for (int x = 0; x < picture.Width(); ++x) {
        const bool inCell = y < CellHeight && x < CellWidth;
        const int want = inCell ? static_cast<std::uint8_t>(values[y][x]) : 77;
        ASSERT_EQ(GreyAt(picture, x, y), want) << "pixel " << x << "," << y;
      }
    if (!canvas.Empty()) {
      EXPECT_EQ(GreyAt(canvas, 0, 0), 77) << "the canvas itself was written";
    }
  }
  const Bitmap small = DrawCellOnCopy(GreyPicture(3, 3), values);
  EXPECT_EQ(GreyAt(small, 1, 2), 44);
  EXPECT_EQ(GreyAt(small, 2, 1), 255);
}

TEST(FeaturesProjection, DrawsTheCellOnACopyOfTheSecondPicture) {
  auto ws = WhiteWorkspace();
  PaintBlack(*ws, {{0, 0}, {89, 45}, {45, 23}});
  ws->WorkPlane[1][1] = 128;
  ws->Image2 = GreyPicture(50, 95);
  const Bitmap image2 = ws->Image2;
  MeasureProjections(*ws);
  const Bitmap& image3 = ws->Image3;
  ASSERT_EQ(image3.Width(), 50);
  ASSERT_EQ(image3.Height(), 95);
  EXPECT_EQ(GreyAt(image3, 0, 0), 0);
  EXPECT_EQ(GreyAt(image3, 45, 89), 0);
  EXPECT_EQ(GreyAt(image3, 23, 45), 0);
  EXPECT_EQ(GreyAt(image3, 1, 1), 128);
  EXPECT_EQ(GreyAt(image3, 10, 10), 255);
  EXPECT_EQ(GreyAt(image3, 46, 0), 77);
  EXPECT_EQ(GreyAt(image3, 0, 90), 77);
  EXPECT_TRUE(ws->Image2 == image2);

  ws->Image2 = Bitmap();
  EXPECT_EQ(MeasureProjections(*ws).measurements.area, 3);
  EXPECT_TRUE(ws->Image3.Empty());
}

}  // namespace
}  // namespace charcell
