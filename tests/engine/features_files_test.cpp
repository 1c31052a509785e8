#include "features/FeatureCommands.h"
#include "features_fixtures.h"
#include "features/FeatureCharts.h"
#include "platform/qt/BitmapImage.h"
#include "platform/BitmapFile.h"
#include "platform/Failure.h"
#include "support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace charcell {
namespace {

namespace fs = std::filesystem;
using testing::PaintSquare;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WhiteWorkspace;
using testing::WriteFileBytes;

const std::string kArea = "\xAD\xB1\xBF\x6E";  // "面積" in Big5

std::string Lines(const std::string& line, int times) {
  std::string bytes;
  for (int i = 0; i < times; ++i) bytes += line + "\r\n";
  return bytes;
}

std::set<std::string> Entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

std::uint32_t U32At(const std::string& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
  return v;
}

// The window's chain-code box before any walk.
const std::string kDesignText = "Memo3\r\n";

struct BytesCase {
  const char* name;
  // Runs commands and returns the chain-code text the front end then shows.
  std::function<std::string(Workspace&)> run;
  std::string x, y, chaincode, hor, ver, area;
};

TEST(FeaturesFiles, WriteTheListsAndTheMemoByteForByte) {
  std::string squareColumns, squareRows;
  for (int x = 0; x < CellWidth; ++x) squareColumns += (x >= 10 && x <= 12 ? "3" : "0") + std::string("\r\n");
  for (int y = 0; y < CellHeight; ++y) squareRows += (y >= 10 && y <= 12 ? "3" : "0") + std::string("\r\n");
  const BytesCase cases[] = {
      {"right after start", [](Workspace&) { return kDesignText; }, "", "", "Memo3\r\n", "", "", ""},
      {"blank cell",
       [](Workspace& ws) {
         MeasureProjections(ws);
         EncodeChainCode(ws);
         return ChainCodeFileText(ws);
       },
       Lines("0", 46), Lines("0", 90), " ", "0\r\n", "0\r\n", kArea + "0\r\n"},
      {"never-written plane, no chain code yet",
       [](Workspace& ws) {
         for (auto& row : ws.WorkPlane) row.fill(0);
         MeasureProjections(ws);
         return kDesignText;
       },
       Lines("90", 46), Lines("46", 90), "Memo3\r\n", "90\r\n", "46\r\n", kArea + "4140\r\n"},
      {"square",
       [](Workspace& ws) {
         PaintSquare(ws, 10, 10);
         MeasureProjections(ws);
         EncodeChainCode(ws);
         return ChainCodeFileText(ws);
       },
       squareColumns, squareRows, "2,2,4,4,6,6,0,2, ", "0\r\n", "0\r\n", kArea + "9\r\n"},
      {"memo typed by the user", [](Workspace&) { return std::string("面積\r\nab\xF0\x9F\x98\x80"); },
       "", "", kArea + "\r\nab?", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFileBytes(dir / "X.txt", "an older file, longer than the new one\r\n");
    auto ws = WhiteWorkspace();
    const std::string chainCodeText = c.run(*ws);
    SaveFeatureFiles(*ws, dir.path(), chainCodeText, ChartPictures::Skip);
    EXPECT_EQ(ReadFileBytes(dir / "X.txt"), c.x);
    EXPECT_EQ(ReadFileBytes(dir / "Y.txt"), c.y);
    EXPECT_EQ(ReadFileBytes(dir / "chaincode.txt"), c.chaincode);
    EXPECT_EQ(ReadFileBytes(dir / "Hor.txt"), c.hor);
    EXPECT_EQ(ReadFileBytes(dir / "Ver.txt"), c.ver);
    EXPECT_EQ(ReadFileBytes(dir / "area.txt"), c.area);
    EXPECT_EQ(Entries(dir.path()),
              (std::set<std::string>{"X.txt", "Y.txt", "chaincode.txt", "Hor.txt", "Ver.txt", "area.txt"}));

    // A second press rewrites the same bytes.
    SaveFeatureFiles(*ws, dir.path(), chainCodeText, ChartPictures::Skip);
    EXPECT_EQ(ReadFileBytes(dir / "X.txt"), c.x);
    EXPECT_EQ(ReadFileBytes(dir / "chaincode.txt"), c.chaincode);
  }
}

TEST(FeaturesFiles, LengthsAfterABlankCellAndTheSquaresChainCode) {
  TempDir dir;
  auto ws = WhiteWorkspace();
  MeasureProjections(*ws);
  PaintSquare(*ws, 10, 10);
  EncodeChainCode(*ws);
  SaveFeatureFiles(*ws, dir.path(), ChainCodeFileText(*ws), ChartPictures::Skip);
  EXPECT_EQ(fs::file_size(dir / "X.txt"), 138u);
  EXPECT_EQ(fs::file_size(dir / "Y.txt"), 270u);
  EXPECT_EQ(fs::file_size(dir / "chaincode.txt"), 17u);
  EXPECT_EQ(fs::file_size(dir / "area.txt"), 7u);
}

TEST(FeaturesFiles, ChartPicturesAreBmpFilesOfTheChartsClientArea) {
  TempDir dir;
  auto ws = WhiteWorkspace();
  PaintSquare(*ws, 40, 20);
  MeasureProjections(*ws);
  SaveFeatureFiles(*ws, dir.path(), ChainCodeFileText(*ws), ChartPictures::Draw);
  EXPECT_EQ(Entries(dir.path()).size(), 8u);

  struct Chart {
    const char* file;
    LineChart chart;
  };
  const Chart charts[] = {{"X.bmp", ColumnChart(*ws)}, {"Y.bmp", RowChart(*ws)}};
  for (const auto& chart : charts) {
    SCOPED_TRACE(chart.file);
    const std::string bytes = ReadFileBytes(dir / chart.file);
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(U32At(bytes, 2), bytes.size());
    EXPECT_EQ(U32At(bytes, 18), 398u);
    EXPECT_EQ(U32At(bytes, 22), 118u);
    EXPECT_EQ(bytes.size(), 54u + 1196u * 118u);

    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                     static_cast<int>(bytes.size()), "BMP"));
    ASSERT_EQ(decoded.width(), 398);
    ASSERT_EQ(decoded.height(), 118);
    const QImage drawn = ImageOfBitmap(PaintLineChart(chart.chart, 398, 118));
    EXPECT_TRUE(decoded.convertToFormat(QImage::Format_RGB32) == drawn.convertToFormat(QImage::Format_RGB32));
    int red = 0;
    for (int y = 0; y < 118; ++y)
      for (int x = 0; x < 398; ++x) {
        const QRgb p = decoded.pixel(x, y);
        if (qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80) ++red;
      }
    EXPECT_GT(red, 20) << "the series line is missing";
  }
}

// The rows of the series line's red pixels in each column of a chart
// picture, none where the column has none.
std::vector<std::vector<int>> RedRowsByColumn(const Bitmap& picture) {
  std::vector<std::vector<int>> columns(static_cast<std::size_t>(picture.Width()));
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x) {
      const std::uint8_t* p = picture.ScanLine(y) + 3 * x;
      if (p[2] > 200 && p[1] < 80 && p[0] < 80) columns[static_cast<std::size_t>(x)].push_back(y);
    }
  return columns;
}

// A full column 10 (90 black pixels) and a full row 70 (46): each chart has
// one maximum, and a count of 1 everywhere else. The line must rise to the
// maximum's height in its column and lie along the bottom elsewhere.
TEST(FeaturesFiles, ChartPicturesDrawTheLineAtTheHeightOfEachCount) {
  TempDir dir;
  auto ws = WhiteWorkspace();
  for (int y = 0; y < CellHeight; ++y) ws->WorkPlane[y][10] = 0;
  for (int x = 0; x < CellWidth; ++x) ws->WorkPlane[70][x] = 0;
  MeasureProjections(*ws);
  SaveFeatureFiles(*ws, dir.path(), ChainCodeFileText(*ws), ChartPictures::Draw);

  // The maximum of the column chart is its axis's top, 90; that of the row
  // chart is 46, about half of it.
  struct Case {
    const char* file;
    int points, peak;
    int rise;  // the least number of rows the maximum lies above the counts of 1
  };
  constexpr int kHeight = ChartClientHeight;
  const int bottomRows = kHeight * 4 / 5;  // the counts of 1 lie below it
  const Case cases[] = {{"X.bmp", CellWidth, 10, 70}, {"Y.bmp", CellHeight, 70, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto columns = RedRowsByColumn(DecodeBitmapFile(ReadFileBytes(dir / c.file)));
    int first = -1, last = -1, peakColumn = -1, lowest = -1;
    for (int x = 0; x < static_cast<int>(columns.size()); ++x) {
      if (columns[x].empty()) continue;
      if (first < 0) first = x;
      last = x;
      if (peakColumn < 0 || columns[x].front() < columns[peakColumn].front()) peakColumn = x;
      lowest = std::max(lowest, columns[x].back());
    }
    ASSERT_GT(last - first, 100) << "the series line is missing or short";
    const double spacing = static_cast<double>(last - first) / (c.points - 1);
    EXPECT_NEAR((peakColumn - first) / spacing, c.peak, 1.0)
        << "the line's highest point is not at point " << c.peak << " of " << c.points;
    for (int x = first; x <= last; ++x) {
      if (std::abs(x - peakColumn) <= 2 * spacing) continue;
      for (const int y : columns[x])
        ASSERT_GT(y, bottomRows) << "a count of 1 is drawn at row " << y << " of " << kHeight << " in column " << x
                                 << ": the chart is upside down";
    }
    EXPECT_GE(lowest - columns[peakColumn].front(), c.rise)
        << "the maximum is drawn at row " << columns[peakColumn].front() << ", the counts of 1 down to row "
        << lowest << ": the chart is upside down or squashed";
  }
}

TEST(FeaturesFiles, AFailureStopsAtThatFileAndLeavesNoPartialFile) {
  TempDir dir;
  auto ws = WhiteWorkspace();
  MeasureProjections(*ws);
  fs::create_directory(dir / "Y.txt");
  WriteFileBytes(dir / "Hor.txt", "old\r\n");
  try {
    SaveFeatureFiles(*ws, dir.path(), ChainCodeFileText(*ws), ChartPictures::Draw);
    FAIL() << "saving over a folder succeeded";
  } catch (const Failure& f) {
    EXPECT_EQ(std::string(f.what()), "Cannot create file " + (dir / "Y.txt").string() + ": Is a directory");
  }
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"X.bmp", "Y.bmp", "X.txt", "Y.txt", "Hor.txt"}));
  EXPECT_EQ(ReadFileBytes(dir / "X.txt"), Lines("0", 46));
  EXPECT_TRUE(fs::is_empty(dir / "Y.txt"));
  EXPECT_EQ(ReadFileBytes(dir / "Hor.txt"), "old\r\n");
}

TEST(FeaturesFiles, AMissingFolderFailsOnTheFirstFile) {
  TempDir dir;
  auto ws = WhiteWorkspace();
  const fs::path missing = dir / "no-such-folder";
  struct Case {
    ChartPictures charts;
    const char* first;
  };
  for (const Case c : {Case{ChartPictures::Draw, "X.bmp"}, Case{ChartPictures::Skip, "X.txt"}}) {
    try {
      SaveFeatureFiles(*ws, missing, ChainCodeFileText(*ws), c.charts);
      FAIL() << "saving into a missing folder succeeded";
    } catch (const Failure& f) {
      EXPECT_EQ(std::string(f.what()), "Cannot create file " + (missing / c.first).string() + ": No such file or directory");
    }
  }
  EXPECT_TRUE(Entries(dir.path()).empty());
}

// With no folder the files go into the current directory under their bare names.
class FeaturesFilesInCurrentDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(dir_.path());
  }
  void TearDown() override { fs::current_path(previous_); }
  TempDir dir_;
  fs::path previous_;
};

TEST_F(FeaturesFilesInCurrentDirectory, UsesAndReportsTheBareNames) {
  auto ws = WhiteWorkspace();
  MeasureProjections(*ws);
  SaveFeatureFiles(*ws, "", kDesignText, ChartPictures::Skip);
  EXPECT_EQ(ReadFileBytes(dir_ / "Ver.txt"), "0\r\n");
  EXPECT_EQ(ReadFileBytes(dir_ / "chaincode.txt"), "Memo3\r\n");

  fs::remove(dir_ / "area.txt");
  fs::create_directory(dir_ / "area.txt");
  try {
    SaveFeatureFiles(*ws, "", kDesignText, ChartPictures::Skip);
    FAIL() << "saving over a folder succeeded";
  } catch (const Failure& f) {
    EXPECT_EQ(std::string(f.what()), "Cannot create file area.txt: Is a directory");
  }
}

}  // namespace
}  // namespace charcell
