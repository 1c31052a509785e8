#include "features/ChainCodeWalk.h"
#include "features/FeatureCommands.h"
#include "features_fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace charcell {
namespace {

using testing::GreyAt;
using testing::GreyPicture;
using testing::PaintBlack;
using testing::PaintSquare;
using testing::Position;
using testing::WhiteWorkspace;

struct Run {
  int code;
  int times;
};

std::vector<std::int32_t> Codes(std::initializer_list<Run> runs) {
  std::vector<std::int32_t> codes;
  for (const Run& r : runs) codes.insert(codes.end(), r.times, r.code);
  return codes;
}

CellGrid WhiteCell() {
  CellGrid cell;
  for (auto& row : cell) row.fill(255);
  return cell;
}

void Blacken(CellGrid& cell, std::initializer_list<Position> pixels) {
  for (const auto& [y, x] : pixels) cell[y][x] = 0;
}

std::set<Position> Square(int top, int left) {
  std::set<Position> pixels;
  for (int y = top; y < top + 3; ++y)
    for (int x = left; x < left + 3; ++x) pixels.insert({y, x});
  return pixels;
}

std::set<Position> SquareBorder(int top, int left) {
  auto pixels = Square(top, left);
  pixels.erase({top + 1, left + 1});
  return pixels;
}

// A serpentine of seven rows going right (columns 2 to 43) and six going left
// (columns 43 to 3), joined by single pixels at columns 43 and 2; its walk has
// 551 steps and ends at (26, 43).
std::set<Position> Serpentine() {
  std::set<Position> pixels;
  for (int k = 0; k < 7; ++k) {
    const int y = 2 + 4 * k;
    for (int x = 2; x <= 43; ++x) pixels.insert({y, x});
    if (k == 6) break;
    pixels.insert({y + 1, 43});
    for (int x = 3; x <= 43; ++x) pixels.insert({y + 2, x});
    pixels.insert({y + 3, 2});
  }
  return pixels;
}

struct WalkCase {
  const char* name;
  std::function<void(CellGrid&)> paint;  // on a white cell
  std::vector<std::int32_t> codes;
  std::set<Position> marked;
};

std::vector<WalkCase> WalkCases() {
  std::set<Position> border;
  for (int x = 0; x < CellWidth; ++x) border.insert({0, x}), border.insert({89, x});
  for (int y = 0; y < CellHeight; ++y) border.insert({y, 0}), border.insert({y, 45});
  std::set<Position> allBlackMarks = border;
  allBlackMarks.erase({0, 0});
  allBlackMarks.insert({1, 1});

  std::set<Position> serpentineMarks = Serpentine();
  serpentineMarks.erase({26, 43});
  std::vector<std::int32_t> serpentineCodes;
  for (int k = 0; k < 6; ++k) {
    const auto period = Codes({{2, 41}, {4, 2}, {6, 40}, {5, 1}, {4, 1}});
    serpentineCodes.insert(serpentineCodes.end(), period.begin(), period.end());
  }
  serpentineCodes.insert(serpentineCodes.end(), 41, 2);

  auto squareMarks = SquareBorder(10, 10);
  auto loneAndSquare = squareMarks;
  loneAndSquare.insert({5, 5});

  return {
      {"3 x 3 square", [](CellGrid& c) { for (const auto& p : Square(10, 10)) c[p.first][p.second] = 0; },
       {2, 2, 4, 4, 6, 6, 0, 2}, squareMarks},
      {"vertical stroke of five",
       [](CellGrid& c) { Blacken(c, {{30, 10}, {31, 10}, {32, 10}, {33, 10}, {34, 10}}); },
       {4, 4, 4, 4}, {{30, 10}, {31, 10}, {32, 10}, {33, 10}}},
      // After a step down the search begins downwards, so the branch is not taken.
      {"stroke down past a branch to the right",
       [](CellGrid& c) { Blacken(c, {{30, 10}, {31, 10}, {32, 10}, {33, 10}, {34, 10}, {32, 11}}); },
       {4, 4, 4, 4}, {{30, 10}, {31, 10}, {32, 10}, {33, 10}}},
      // After a step right the search begins upwards, so it goes on right first.
      {"stroke right past a branch below",
       [](CellGrid& c) { Blacken(c, {{20, 10}, {20, 11}, {20, 12}, {20, 13}, {20, 14}, {21, 12}}); },
       {2, 2, 2, 2}, {{20, 10}, {20, 11}, {20, 12}, {20, 13}}},
      {"two pixels side by side", [](CellGrid& c) { Blacken(c, {{20, 20}, {20, 21}}); }, {2}, {{20, 20}}},
      {"blank cell", [](CellGrid&) {}, {}, {}},
      {"lone pixel", [](CellGrid& c) { Blacken(c, {{40, 30}}); }, {}, {{40, 30}}},
      {"lone pixel before a square",
       [](CellGrid& c) {
         Blacken(c, {{5, 5}});
         for (const auto& p : Square(10, 10)) c[p.first][p.second] = 0;
       },
       {2, 2, 4, 4, 6, 6, 0, 2}, loneAndSquare},
      // Searched column by column, the start would be the stroke's top (20, 10)
      // and the codes 4,4,4,4.
      {"the start is searched row by row: a stroke in row 5 comes before one in column 10 lower down",
       [](CellGrid& c) {
         Blacken(c, {{5, 30}, {5, 31}, {5, 32}, {5, 33}, {5, 34}, {20, 10}, {21, 10}, {22, 10}, {23, 10}, {24, 10}});
       },
       {2, 2, 2, 2}, {{5, 30}, {5, 31}, {5, 32}, {5, 33}}},
      {"black only on the border rows and columns",
       [border](CellGrid& c) { for (const auto& p : border) c[p.first][p.second] = 0; }, {}, {}},
      {"black everywhere",
       [](CellGrid& c) { for (auto& row : c) row.fill(0); },
       Codes({{0, 1}, {2, 44}, {4, 89}, {6, 45}, {0, 89}}), allBlackMarks},
      {"serpentine longer than 502 steps",
       [](CellGrid& c) { for (const auto& p : Serpentine()) c[p.first][p.second] = 0; },
       serpentineCodes, serpentineMarks},
  };
}

TEST(FeaturesChainCodeWalk, WalksOnePathAndMarksWhatItLeaves) {
  for (const auto& c : WalkCases()) {
    SCOPED_TRACE(c.name);
    CellGrid cell = WhiteCell();
    c.paint(cell);
    const ChainCodeWalk walk = WalkChainCode(cell);
    EXPECT_EQ(walk.codes, c.codes);
    for (int y = 0; y < CellHeight; ++y)
      for (int x = 0; x < CellWidth; ++x)
        ASSERT_EQ(walk.marks[y][x], c.marked.count({y, x}) ? kVisited : kNotVisited)
            << "mark of " << y << "," << x;
  }
}

TEST(FeaturesChainCodeWalk, KeepsEveryStepOfALongWalk) {
  CellGrid cell = WhiteCell();
  for (const auto& p : Serpentine()) cell[p.first][p.second] = 0;
  EXPECT_EQ(WalkChainCode(cell).codes.size(), 551u);
}

struct CommandCase {
  const char* name;
  std::function<void(Workspace&)> paint;  // on a white work plane
  const char* memo3;
  const char* edit7;
};

TEST(FeaturesChainCode, ShowsTheCodesTheirCountAndNoWarning) {
  const CommandCase cases[] = {
      {"square", [](Workspace& ws) { PaintSquare(ws, 10, 10); }, "2,2,4,4,6,6,0,2, ", "8"},
      {"vertical stroke", [](Workspace& ws) { PaintBlack(ws, {{30, 10}, {31, 10}, {32, 10}, {33, 10}, {34, 10}}); },
       "4,4,4,4, ", "4"},
      {"two pixels", [](Workspace& ws) { PaintBlack(ws, {{20, 20}, {20, 21}}); }, "2, ", "1"},
      {"blank cell", [](Workspace&) {}, " ", "0"},
      {"lone pixel", [](Workspace& ws) { PaintBlack(ws, {{40, 30}}); }, " ", "0"},
      // Only the cell is walked: black beyond it joins nothing.
      {"pixel beside the cell's edge", [](Workspace& ws) { PaintBlack(ws, {{20, 44}, {20, 46}, {21, 46}}); },
       " ", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto ws = WhiteWorkspace();  // no picture in any view
    c.paint(*ws);
    const std::vector<std::int32_t> codes = EncodeChainCode(*ws);
    EXPECT_EQ(ChainCodeFileText(*ws), c.memo3);
    EXPECT_EQ(ws->ChainCodeText + " ", c.memo3);
    EXPECT_EQ(std::to_string(codes.size()), c.edit7);
    EXPECT_EQ(codes, ws->ChainCodes);
    EXPECT_TRUE(ws->Image3.Empty());
  }
}

TEST(FeaturesChainCode, ALongWalkAgreesInCodesTextAndCount) {
  auto ws = WhiteWorkspace();
  for (const auto& [y, x] : Serpentine()) ws->WorkPlane[y][x] = 0;
  ASSERT_EQ(EncodeChainCode(*ws).size(), 551u);
  ASSERT_EQ(ws->ChainCodes.size(), 551u);
  std::string text;
  for (const auto code : ws->ChainCodes) text += std::to_string(code) + ",";
  EXPECT_EQ(ws->ChainCodeText, text);
  EXPECT_EQ(ChainCodeFileText(*ws), text + " ");
  EXPECT_EQ(ChainCodeFileText(*ws).size(), 551u * 2 + 1);
}

TEST(FeaturesChainCode, EachRunStartsAfreshAndTouchesNothingElse) {
  auto ws = WhiteWorkspace();
  for (auto& row : ws->WorkPlane) row.fill(0);
  ws->ColumnCountList.Add("7");
  ws->CellCopy[3][3] = 9;
  EXPECT_EQ(EncodeChainCode(*ws).size(), 268u);

  for (auto& row : ws->WorkPlane) row.fill(255);
  PaintSquare(*ws, 10, 10);
  const Plane plane = ws->WorkPlane;
  EncodeChainCode(*ws);
  const auto text = ChainCodeFileText(*ws);
  const auto codes = ws->ChainCodes;
  EncodeChainCode(*ws);
  EXPECT_EQ(ChainCodeFileText(*ws), text);
  EXPECT_EQ(ws->ChainCodes, codes);
  EXPECT_EQ(ws->ChainCodes, (std::vector<std::int32_t>{2, 2, 4, 4, 6, 6, 0, 2}));
  EXPECT_EQ(ws->ChainCodeText, "2,2,4,4,6,6,0,2,");
  EXPECT_TRUE(ws->WorkPlane == plane);
  EXPECT_EQ(ws->ColumnCountList.Lines(), std::vector<std::string>{"7"});
  EXPECT_EQ(ws->CellCopy[3][3], 9);
}

TEST(FeaturesChainCode, DrawsTheMarksOnACopyOfTheSecondPicture) {
  auto ws = WhiteWorkspace();
  PaintSquare(*ws, 10, 10);
  PaintBlack(*ws, {{5, 5}});
  ws->Image2 = GreyPicture(52, 96);
  const Bitmap image2 = ws->Image2;
  EncodeChainCode(*ws);
  const Bitmap& image3 = ws->Image3;
  ASSERT_EQ(image3.Width(), 52);
  ASSERT_EQ(image3.Height(), 96);
  auto marked = SquareBorder(10, 10);
  marked.insert({5, 5});
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 52; ++x) {
      const int want = (y >= CellHeight || x >= CellWidth) ? 77 : marked.count({y, x}) ? 0 : 255;
      ASSERT_EQ(GreyAt(image3, x, y), want) << "pixel " << x << "," << y;
    }
  EXPECT_TRUE(ws->Image2 == image2);

  // A picture smaller than the cell gets only its own pixels.
  ws->Image2 = GreyPicture(11, 12);
  EncodeChainCode(*ws);
  ASSERT_EQ(ws->Image3.Width(), 11);
  ASSERT_EQ(ws->Image3.Height(), 12);
  EXPECT_EQ(GreyAt(ws->Image3, 10, 11), 0);  // the square's corner (11, 10)
  EXPECT_EQ(GreyAt(ws->Image3, 5, 5), 0);
  EXPECT_EQ(GreyAt(ws->Image3, 0, 0), 255);
}

}  // namespace
}  // namespace charcell
