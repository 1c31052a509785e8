// The batch asked for the gradient feature (--features, --normalise, --size):
// the records gain the gradient the engine measures for those options and
// nothing else changes, the CSV gains its columns, --out the square, and a
// stopped run continues only with the options it was started with.

#include "batch/BatchRecord.h"
#include "batch/BatchRun.h"
#include "batch/FeatureFolder.h"
#include "batch/RecordFields.h"
#include "cli/Batch.h"
#include "features/FeatureVector.h"
#include "features/GradientFeature.h"
#include "imaging/InkPlane.h"
#include "platform/BitmapFile.h"
#include "platform/GreyLevels.h"
#include "road/RoadWords.h"
#include "support/BatchInMemory.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace charcell {
namespace {

using charcell::testing::BatchInMemory;
using charcell::testing::CliRun;
using charcell::testing::Lines;
using charcell::testing::ReadFileBytes;
using charcell::testing::TempDir;
using charcell::testing::WriteFileBytes;

// A few characters of different shapes, and a file that is no picture.
class GradientBatch : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int seed = 1; seed <= 3; ++seed) {
      QImage image(50 + seed * 10, 90 + seed * 5, QImage::Format_RGB32);
      image.fill(qRgb(235, 230, 225));
      for (int y = 8; y < image.height() - 8; ++y)
        for (int x = 6; x < image.width() - 6; ++x)
          if (std::abs(x - y * seed / 3 % image.width()) < 4 || (y > 30 + seed * 4 && y < 40 + seed * 4))
            image.setPixel(x, y, qRgb(20 * seed, 30, 40));
      const std::string path = (dir_ / ("c" + std::to_string(seed) + ".bmp")).string();
      ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
      paths_.push_back(path);
    }
    WriteFileBytes(dir_ / "broken.bmp", "BM not a picture");
    paths_.push_back((dir_ / "broken.bmp").string());
  }

  // The JSON line the engine gives for the picture with this request.
  std::string EngineLine(const std::string& path, const std::optional<GradientRequest>& gradient) const {
    const auto ws = Workspace::Create();
    return JsonLine(MeasureInput(InputPicture::At(path), ParseRoadText(kDefaultRoad), *ws, gradient));
  }

  TempDir dir_;
  std::vector<std::string> paths_;
};

TEST_F(GradientBatch, EachRequestGivesTheEnginesGradientAfterTheDesignsRecord) {
  const CliRun design = BatchInMemory(paths_);
  ASSERT_EQ(design.status, 1) << design.err;
  const std::vector<std::string> designLines = Lines(design.out);
  ASSERT_EQ(designLines.size(), 4u);
  struct Case {
    std::vector<std::string> args;
    GradientRequest request;
  };
  const Case cases[] = {
      {{"--features", "gradient"}, {SquareNormalisation::Moment, 64}},
      {{"--features", "both"}, {SquareNormalisation::Moment, 64}},  // the record has the design's counts anyway
      {{"--features", "gradient", "--normalise", "line-density"}, {SquareNormalisation::LineDensity, 64}},
      {{"--size", "24", "--features", "gradient"}, {SquareNormalisation::Moment, 24}},
      {{"--features", "both", "--normalise", "cell", "--size", "24"}, {SquareNormalisation::Cell, 24}},
  };
  std::set<std::string> gradients;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), paths_.begin(), paths_.end());
    const CliRun run = BatchInMemory(args);
    ASSERT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(lines[i] + "\n", EngineLine(paths_[i], c.request));
      // The design's keys and values first, as without the gradient, then the gradient.
      const std::string& without = designLines[i];
      EXPECT_EQ(lines[i].substr(0, without.size() - 1) + "}", without);
      EXPECT_EQ(lines[i].substr(without.size() - 1, 13), ",\"gradient\":[");
      gradients.insert(lines[i].substr(without.size()));
    }
    EXPECT_EQ(lines[3], designLines[3]);  // a failure has no gradient
  }
  // Every normalisation and size gives other values; gradient and both the same.
  EXPECT_EQ(gradients.size(), 3u * 4);
}

TEST_F(GradientBatch, TheCsvGainsTheGradientsColumnsOnlyWhenAsked) {
  const CliRun design = BatchInMemory({"--csv", "-", paths_[0], paths_[3]});
  const CliRun gradient = BatchInMemory({"--csv", "-", "--features", "gradient", paths_[0], paths_[3]});
  ASSERT_EQ(gradient.status, 1) << gradient.err;
  const std::vector<std::string> without = Lines(design.out), with = Lines(gradient.out);
  ASSERT_EQ(with.size(), 3u);
  EXPECT_EQ(without[0] + "\n", CsvHeader(AskedColumns::Without));
  EXPECT_EQ(with[0] + "\n", CsvHeader(AskedColumns::With));
  std::string names;
  for (const std::string& name : FeatureSetNamed("gradient")->names()) names += "," + name;
  EXPECT_NE(with[0].find("row_89" + names + ",chain_code"), std::string::npos);
  const auto count = [](const std::string& row) { return std::count(row.begin(), row.end(), ','); };
  for (std::size_t i = 1; i < 3; ++i) EXPECT_EQ(count(with[i]), count(with[0])) << with[i];
  EXPECT_EQ(count(with[0]) - count(without[0]), static_cast<long>(kGradientLength));
}

TEST_F(GradientBatch, TheFeatureFoldersHoldTheSquareOnlyWhenAsked) {
  const auto out = dir_ / "out";
  ASSERT_EQ(BatchInMemory({"--out", (dir_ / "plain").string(), paths_[0]}).status, 0);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "plain" / FeatureFolderFor(paths_[0]) / "square.bmp"));
  const std::pair<std::vector<std::string>, GradientRequest> cases[] = {
      {{"--features", "gradient", "--size", "32"}, {SquareNormalisation::Moment, 32}},
      {{"--features", "both", "--normalise", "cell"}, {SquareNormalisation::Cell, 64}},
  };
  for (const auto& [options, request] : cases) {
    SCOPED_TRACE(::testing::PrintToString(options));
    std::filesystem::remove_all(out);
    std::vector<std::string> args = {"--out", out.string(), "--jsonl", (dir_ / "r.jsonl").string()};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), paths_.begin(), paths_.end() - 1);
    ASSERT_EQ(BatchInMemory(args).status, 0);
    for (const std::string& path : std::vector(paths_.begin(), paths_.end() - 1)) {
      const Bitmap square = DecodeBitmapFile(ReadFileBytes(out / FeatureFolderFor(path) / "square.bmp"));
      const std::optional<GreyLevels> grey = GreyLevelsOf(square);
      ASSERT_TRUE(grey.has_value()) << path;
      const auto ws = Workspace::Create();
      const BatchRecord record = MeasureInput(InputPicture::At(path), ParseRoadText(kDefaultRoad), *ws, request);
      EXPECT_EQ(*grey, GreyLevelsOfInk(record.square)) << path;
      EXPECT_LT(*std::min_element(grey->levels.begin(), grey->levels.end()), 64) << path;  // ink shows dark
    }
  }
}

// A stopped run's records are continued only by a run of the same features:
// its first and last kept records are measured again with the options given.
TEST_F(GradientBatch, AResumeContinuesOnlyWithTheFeaturesItWasStartedWith) {
  const std::vector<std::string> started = {"--features", "gradient", "--normalise", "line-density", "--size", "40"};
  const std::vector<std::string>& pictures = paths_;
  const auto whole = dir_ / "whole.jsonl";
  std::vector<std::string> args = {"--jsonl", whole.string()};
  args.insert(args.end(), started.begin(), started.end());
  args.insert(args.end(), pictures.begin(), pictures.end());
  ASSERT_EQ(BatchInMemory(args).status, 1);
  const std::string expected = ReadFileBytes(whole);
  const std::vector<std::string> lines = Lines(expected);
  ASSERT_EQ(lines.size(), pictures.size());
  const std::string stopped = lines[0] + "\n" + lines[1] + "\n{\"path\":\"to";  // a first and a last kept
  const auto file = dir_ / "stopped.jsonl";
  const auto resume = [&](const std::vector<std::string>& options) {
    std::vector<std::string> args = {"--resume", "--jsonl", file.string()};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), pictures.begin(), pictures.end());
    return BatchInMemory(args);
  };
  const std::vector<std::string> others[] = {
      {},
      {"--features", "design"},
      {"--features", "gradient", "--normalise", "line-density"},
      {"--features", "gradient", "--normalise", "moment", "--size", "40"},
      {"--features", "both", "--normalise", "line-density", "--size", "41"},
  };
  for (const auto& options : others) {
    SCOPED_TRACE(::testing::PrintToString(options));
    WriteFileBytes(file, stopped);
    const CliRun run = resume(options);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("does not continue this run"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFileBytes(file), stopped);
  }
  for (const char* kind : {"gradient", "both"}) {  // the same records
    WriteFileBytes(file, stopped);
    std::vector<std::string> same = started;
    same[1] = kind;
    EXPECT_EQ(resume(same).status, 1);
    EXPECT_EQ(ReadFileBytes(file), expected) << kind;
  }
}

TEST(GradientOptions, AreCheckedAsEveryFrontEndChecksThem) {
  const std::pair<std::vector<std::string>, const char*> bad[] = {
      {{"--features", "shape", "x"}, "unknown features \"shape\": design|gradient|both"},
      {{"--features", "gradient", "--normalise", "area", "x"}, "unknown normalisation \"area\": moment|line-density|cell|none"},
      {{"--features", "gradient", "--size", "7", "x"}, "the square's size must be 8 to 1024, not 7"},
      {{"--features", "gradient", "--size", "1025", "x"}, "the square's size must be 8 to 1024, not 1025"},
      {{"--features", "gradient", "--size", "64px", "x"}, "--size must be a whole number, not: 64px"},
      {{"--features", "gradient", "--size", "", "x"}, "--size must be a whole number, not: "},
      {{"--normalise", "area", "x"}, "unknown normalisation \"area\": moment|line-density|cell|none"},  // whatever the kind
      {{"--features", "x"}, "batch needs at least one INPUT"},
  };
  for (const auto& [args, message] : bad) {
    const CliRun run = BatchInMemory(args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(Lines(run.err).at(0), std::string("charcell-cli batch: ") + message);
  }
}

}  // namespace
}  // namespace charcell
