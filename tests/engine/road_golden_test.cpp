#include "engine/pictures_fixtures.h"
#include "imaging/ImagingCommands.h"
#include "pictures/OpenPicture.h"
#include "platform/BitmapFile.h"
#include "platform/JpegCodec.h"
#include "road/CharacterRoad.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace charcell {
namespace {

using testing::BmpLayout;

// The shade of a character picture at (x, y): a few dark strokes with soft
// edges on a light, uneven background, so that every road step has grey
// levels, edges and strokes to work on.
std::uint8_t Shade(int x, int y, int width, int height, int channel) {
  const int u = 1000 * x / width, v = 1000 * y / height;
  int ink = 0;
  if (std::abs(u - 480) < 70) ink += 150;
  if (std::abs(v - 520) < 60) ink += 120;
  if (std::abs(2 * u - v - 300) < 110) ink += 170;
  const int paper = 215 + (x * 7 + y * 3 + channel * 11) % 37;
  return static_cast<std::uint8_t>(std::max(0, paper - std::min(ink, 200) - channel * 9));
}

Bitmap ColourPicture(int width, int height) {
  Bitmap picture(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < 3; ++k) picture.ScanLine(y)[3 * x + k] = Shade(x, y, width, height, k);
  return picture;
}

// Palette pictures of 1, 4 or 8 bits: the grey shade quantised to the palette.
std::string PaletteBitmapFile(int width, int height, std::uint16_t bits) {
  const int colours = 1 << bits;
  BmpLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bitsPerPixel = bits;
  layout.coloursUsed = static_cast<std::uint32_t>(colours);
  for (int i = 0; i < colours; ++i) {
    const auto level = static_cast<std::uint8_t>(255 * i / (colours - 1));
    layout.palette.push_back({level, static_cast<std::uint8_t>(level / 2 + 60), level});
  }
  for (int y = height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row((width * bits + 7) / 8, 0);
    for (int x = 0; x < width; ++x) {
      const int index = Shade(x, y, width, height, 0) * colours / 256;
      const int bit = x * bits;
      row[bit / 8] |= static_cast<std::uint8_t>(index << (8 - bits - bit % 8));
    }
    layout.rows.push_back(row);
  }
  return layout.Bytes();
}

std::string Bitmap32File(int width, int height) {
  BmpLayout layout;
  layout.width = width;
  layout.height = height;
  layout.bitsPerPixel = 32;
  for (int y = height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row;
    for (int x = 0; x < width; ++x) {
      for (int k = 0; k < 3; ++k) row.push_back(Shade(x, y, width, height, k));
      row.push_back(0);
    }
    layout.rows.push_back(row);
  }
  return layout.Bytes();
}

std::string GreyJpegFile(int width, int height) {
  QImage image(width, height, QImage::Format_Grayscale8);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.scanLine(y)[x] = Shade(x, y, width, height, 1);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "JPEG", 85));
  return bytes.toStdString();
}

std::string ProgressiveColourJpegFile(int width, int height) {
  QImage image(width, height, QImage::Format_RGB888);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int k = 0; k < 3; ++k) image.scanLine(y)[3 * x + k] = Shade(x, y, width, height, 2 - k);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "JPEG");
  writer.setProgressiveScanWrite(true);
  writer.setQuality(80);
  EXPECT_TRUE(writer.write(image));
  return bytes.toStdString();
}

std::vector<PictureStep> Steps(const std::string& road) {
  std::vector<PictureStep> steps;
  std::istringstream words(road);
  for (std::string word; words >> word;) {
    if (word == "normalise") steps.push_back({PictureCommand::Normalise, {}});
    if (word == "grey") steps.push_back({PictureCommand::GreyLevel, {}});
    if (word == "negative") steps.push_back({PictureCommand::Negative, {}});
    if (word == "contour") steps.push_back({PictureCommand::Contour, {}});
    if (word == "highpass") steps.push_back({PictureCommand::HighPass, {}});
    if (word == "thin") steps.push_back({PictureCommand::Thin, {}});
    if (word == "threshold") {
      std::string value;
      words >> value;
      steps.push_back({PictureCommand::Binarise, value == "otsu" ? std::nullopt : std::optional(std::stoi(value))});
    }
  }
  return steps;
}

std::string RecordText(const CharacterRecord& record) {
  std::ostringstream text;
  text << record.width << 'x' << record.height << " t" << record.threshold.value_or(-1) << " c";
  for (int v : record.measurements.columns) text << ' ' << v;
  text << " r";
  for (int v : record.measurements.rows) text << ' ' << v;
  text << " m" << record.measurements.centreColumn << ' ' << record.measurements.centreRow << ' '
       << record.measurements.area << " k";
  for (int v : record.chainCode) text << v;
  return text.str();
}

// FNV-1a: a short fingerprint of a road's records over the whole corpus.
std::uint64_t Fingerprint(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// Every road word, alone and in the usual combinations, each road with a
// binarisation before its filters: without one the cell comes out the same
// whatever the picture, and a filter on it pins nothing.
struct GoldenRoad {
  const char* road;
  std::uint64_t fingerprint;
};

// The fingerprints were taken from the first, plain implementation of every
// step, those of the later roads from the code of their day, whose output was
// the same; a faster one must give the very same records. Run with
// CHARCELL_PRINT_ROAD_FINGERPRINTS=1 to print the table afresh.
const GoldenRoad kGoldenRoads[] = {
    {"normalise threshold otsu", 0x1a22fe2cecf7c2a7ull},
    {"normalise threshold 128", 0x7cad95942c5d4415ull},
    {"normalise threshold 0", 0xb13fc507812dd2d9ull},
    {"normalise threshold 255", 0xc801541a8baed73bull},
    {"normalise threshold otsu thin", 0x6f3d20314581cfe5ull},
    {"normalise grey threshold otsu", 0xeffc38df44856eecull},
    {"normalise negative threshold 100", 0x39a3983411e3d070ull},
    {"normalise threshold otsu negative", 0x84ad44b7cf5d6153ull},
    {"normalise threshold otsu contour", 0xe6f913873ffa9796ull},
    {"normalise threshold otsu highpass", 0xf711de2a71be6378ull},
    {"normalise contour threshold 50", 0x2669b967f6579825ull},
    {"normalise threshold otsu highpass thin", 0xb690fe3ce73cac16ull},
    {"normalise threshold 128 contour negative", 0xb5a2fcd91b339476ull},
    {"threshold otsu", 0x5da3aadd3de1a66full},
    {"threshold 140 thin", 0x6554edef35226bfbull},
    {"threshold otsu negative", 0x98b69d46dc3bd649ull},
    {"threshold 128 contour", 0x067f19936e302b03ull},
    {"threshold 128 highpass", 0x85724201206622c8ull},
    {"grey", 0xb7010217940b8bb5ull},
    {"grey threshold 160 contour thin", 0x6b324c1dde225e21ull},
    {"thin", 0x9299d06fc688fa97ull},
    {"normalise threshold otsu threshold 90 thin", 0xc3a0b13172ca1529ull},
};

// Two roads with one fingerprint give the same records on every picture: one
// of them tests nothing the other does not, and most likely neither tests
// what its words name.
TEST(GoldenRoads, NoTwoRoadsShareAFingerprint) {
  for (std::size_t i = 0; i < std::size(kGoldenRoads); ++i)
    for (std::size_t j = i + 1; j < std::size(kGoldenRoads); ++j)
      EXPECT_NE(kGoldenRoads[i].fingerprint, kGoldenRoads[j].fingerprint)
          << "roads \"" << kGoldenRoads[i].road << "\" and \"" << kGoldenRoads[j].road
          << "\" give the same records on every picture";
}

class RoadCorpus : public testing::PictureFolder {
 protected:
  void SetUp() override {
    Add("colour-160x240.bmp", EncodeBitmapFile(ColourPicture(160, 240)));
    Add("colour-400x350.bmp", EncodeBitmapFile(ColourPicture(400, 350)));
    Add("colour-30x50.bmp", EncodeBitmapFile(ColourPicture(30, 50)));
    Add("colour-46x90.bmp", EncodeBitmapFile(ColourPicture(46, 90)));
    Add("one-bit-101x151.bmp", PaletteBitmapFile(101, 151, 1));
    Add("four-bit-77x95.bmp", PaletteBitmapFile(77, 95, 4));
    Add("eight-bit-20x300.bmp", PaletteBitmapFile(20, 300, 8));
    Add("eight-bit-330x40.bmp", PaletteBitmapFile(330, 40, 8));
    Add("thirty-two-bit-120x200.bmp", Bitmap32File(120, 200));
    Add("colour-160x240.jpg", EncodeJpeg(ColourPicture(160, 240)));
    Add("colour-641x963.jpg", EncodeJpeg(ColourPicture(641, 963)));
    Add("colour-35x60.jpg", EncodeJpeg(ColourPicture(35, 60)));
    Add("grey-200x300.jpg", GreyJpegFile(200, 300));
    Add("grey-333x500.jpg", GreyJpegFile(333, 500));
  }

  void Add(const std::string& name, const std::string& bytes) { paths_.push_back(Write(name, bytes)); }

  // Tall JPEG pictures, of which the usual road decodes only the rows its
  // resampling reads; outside the fingerprinted corpus.
  std::vector<std::string> TallJpegs() {
    return {Write("colour-300x1400.jpg", EncodeJpeg(ColourPicture(300, 1400))),
            Write("progressive-210x900.jpg", ProgressiveColourJpegFile(210, 900)),
            Write("grey-90x777.jpg", GreyJpegFile(90, 777))};
  }

  // The records of one road over the corpus, each picture on a fresh workspace.
  std::string Records(const std::vector<PictureStep>& steps) const {
    std::string text;
    for (const std::string& path : paths_) {
      auto ws = Workspace::Create();
      text += RecordText(MeasureCharacter(*ws, path, steps)) + '\n';
    }
    return text;
  }

  std::vector<std::string> paths_;
};

// Fresh workspaces on one side; on the other one workspace for everything,
// each picture taking every road in turn, so that each road starts from what
// another left behind.
TEST_F(RoadCorpus, OneWorkspaceServesEveryRoadInTurn) {
  auto shared = Workspace::Create();
  for (const std::string& path : paths_) {
    for (const GoldenRoad& golden : kGoldenRoads) {
      const std::vector<PictureStep> steps = Steps(golden.road);
      auto fresh = Workspace::Create();
      ASSERT_EQ(RecordText(MeasureCharacter(*shared, path, steps)), RecordText(MeasureCharacter(*fresh, path, steps)))
          << path << ", road \"" << golden.road << '"';
    }
  }
}

// What the feature files and the cell are made of, as the usual road leaves it.
std::string CellAndTexts(const Workspace& ws) {
  std::string text = ws.ColumnCountText + '|' + ws.RowCountText + '|' + ws.ChainCodeText + '|';
  for (const StringList* list :
       {&ws.ColumnCountList, &ws.RowCountList, &ws.CentreColumnList, &ws.CentreRowList, &ws.AreaList})
    text += list->FileBytes() + '|';
  for (int y = 0; y < CellHeight; ++y)
    for (int x = 0; x < CellWidth; ++x) text += std::to_string(ws.WorkPlane[y][x]) + (x + 1 < CellWidth ? " " : "\n");
  for (const auto& row : ws.CellCopy)
    for (std::int32_t value : row) text += std::to_string(value) + ',';
  return text;
}

// The usual road, which takes a shorter way, leaves the cell, the counts,
// texts and lists that the window's commands one after another leave.
TEST_F(RoadCorpus, TheUsualRoadLeavesWhatTheCommandsLeave) {
  auto road = Workspace::Create();
  std::vector<std::string> paths = paths_;
  for (const std::string& tall : TallJpegs()) paths.push_back(tall);
  for (const std::string& path : paths) {
    for (const std::optional<int> threshold : {std::optional<int>(), std::optional<int>(128)}) {
      const PictureStep steps[] = {{PictureCommand::Normalise, {}}, {PictureCommand::Binarise, threshold}};
      const CharacterRecord record = MeasureCharacter(*road, path, steps);

      auto commands = Workspace::Create();
      OpenPictureFile(*commands, path);
      NormalisePicture(*commands);
      const int level = threshold ? *threshold : ProposeOtsuThreshold(*commands);
      BinarisePicture(*commands, level);
      const Measurements measurements = MeasureProjections(*commands).measurements;
      const std::vector<std::int32_t> codes = EncodeChainCode(*commands);

      EXPECT_EQ(record.threshold, level) << path;
      EXPECT_EQ(record.measurements.columns, measurements.columns) << path;
      EXPECT_EQ(record.measurements.rows, measurements.rows) << path;
      EXPECT_EQ(record.chainCode, codes) << path;
      ASSERT_EQ(CellAndTexts(*road), CellAndTexts(*commands)) << path << ", threshold " << level;
    }
  }
}

TEST_F(RoadCorpus, EveryRoadGivesTheRecordsOfThePlainImplementation) {
  const bool print = std::getenv("CHARCELL_PRINT_ROAD_FINGERPRINTS") != nullptr;
  for (const GoldenRoad& golden : kGoldenRoads) {
    const std::uint64_t fingerprint = Fingerprint(Records(Steps(golden.road)));
    if (print) std::printf("    {\"%s\", 0x%016llxull},\n", golden.road, static_cast<unsigned long long>(fingerprint));
    EXPECT_EQ(fingerprint, golden.fingerprint) << "road: \"" << golden.road << '"';
  }
}

}  // namespace
}  // namespace charcell
