#include "cli/Batch.h"
#include "cli/Replay.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <sstream>

namespace charcell {
namespace {

using charcell::testing::ReadFileBytes;
using charcell::testing::CliRun;
using charcell::testing::TempDir;
using charcell::testing::WriteFileBytes;

CliRun Batch(const std::vector<std::string>& args, const std::string& standardInput = {}) {
  std::istringstream in(standardInput);
  std::ostringstream out, err;
  const int status = RunBatch(args, in, out, err, false);
  return {status, out.str(), err.str()};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A few character pictures in a folder tree, with a broken one among them.
class BatchFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "set" / "sub");
    Picture("set/a.bmp", 1, "BMP");
    WriteFileBytes(dir_ / "set" / "b.bmp", "BM this is not a picture");
    Picture("set/c.png", 2, "PNG");
    Picture("set/sub/d.jpg", 3, "JPEG");
    WriteFileBytes(dir_ / "set" / "notes.txt", "not a picture, not looked at");
  }

  void Picture(const std::string& name, int seed, const char* format) {
    QImage image(60 + seed * 10, 110 + seed * 5, QImage::Format_RGB32);
    image.fill(qRgb(235, 230, 225));
    for (int y = 10; y < image.height() - 10; ++y)
      for (int x = 8; x < image.width() - 8; ++x)
        if (std::abs(x - y * seed / 3 % image.width()) < 5 || (y > 40 && y < 52) || (x > 25 && x < 33))
          image.setPixel(x, y, qRgb(20 * seed, 30, 40));
    ASSERT_TRUE(image.save(QString::fromStdString((dir_ / name).string()), format));
    paths_.push_back((dir_ / name).string());
  }

  std::string Set() const { return (dir_ / "set").string(); }

  TempDir dir_;
  std::vector<std::string> paths_;  // the good pictures, in input order
};

TEST_F(BatchFixture, MeasuresAFolderInOrderAndReportsTheBrokenPicture) {
  const CliRun run = Batch({"--jobs", "3", "--jsonl", "-", Set()});
  EXPECT_EQ(run.status, 1);
  const auto lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 4u);
  const std::string order[] = {"a.bmp", "b.bmp", "c.png", "sub/d.jpg"};
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_NE(lines[i].find("\"path\":\"" + Set() + "/" + order[i] + "\""), std::string::npos) << lines[i];
  // "BM this is not a picture" gives " a p" as its header size.
  const std::string message = "Bitmap image is not valid. (a header of 1881170208 bytes is of no known kind)";
  EXPECT_NE(lines[1].find("\"error\":\"" + message + "\""), std::string::npos) << lines[1];
  EXPECT_NE(run.err.find("b.bmp: " + message), std::string::npos);
  EXPECT_NE(run.err.find("4 pictures, 1 failed"), std::string::npos) << run.err;
}

TEST_F(BatchFixture, GivesTheSameFilesAsTheReplayOfTheSameRoad) {
  const std::string road = "normalise threshold otsu thin";
  // The replay opens the window's own kinds only: the bitmap and the JPEG.
  const std::string pictures[] = {paths_[0], paths_[2]};
  const std::string names[] = {"a", "d"};
  const CliRun run = Batch({"--road", road, "--out", (dir_ / "batch").string(), "--charts", "--jsonl",
                            (dir_ / "feats.jsonl").string(), pictures[0], pictures[1]});
  ASSERT_EQ(run.status, 0) << run.err;
  for (std::size_t i = 0; i < 2; ++i) {
    std::ostringstream out, err;
    const auto replayFolder = dir_ / ("replay-" + names[i]);
    ASSERT_EQ(RunReplay({"open", pictures[i], "normalise", "threshold", "otsu", "thin", "features", "chaincode",
                         "save-features", replayFolder.string()},
                        out, err),
              0)
        << err.str();
    for (const char* file :
         {"X.bmp", "Y.bmp", "X.txt", "Y.txt", "chaincode.txt", "Hor.txt", "Ver.txt", "area.txt"}) {
      const std::string fromBatch = ReadFileBytes(dir_ / "batch" / names[i] / file);
      EXPECT_FALSE(fromBatch.empty()) << names[i] << "/" << file;
      EXPECT_EQ(fromBatch, ReadFileBytes(replayFolder / file)) << names[i] << "/" << file;
    }
  }
}

TEST_F(BatchFixture, ResultsParseAsJsonAndCsvWithTheirFields) {
  const auto jsonl = dir_ / "feats.jsonl";
  const auto csv = dir_ / "feats.csv";
  ASSERT_EQ(Batch({"--jsonl", jsonl.string(), "--csv", csv.string(), Set()}).status, 1);
  const auto script = dir_ / "check.py";
  WriteFileBytes(script, R"(import csv, json, sys
records = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
rows = list(csv.DictReader(open(sys.argv[2], newline="", encoding="utf-8")))
assert len(records) == len(rows) == 4, (len(records), len(rows))
for record, row in zip(records, rows):
    assert record["path"] == row["path"]
    if "error" in record:
        assert row["error"] == record["error"] and record["error"]
        continue
    assert len(record["columns"]) == 46 and len(record["rows"]) == 90
    assert sum(record["columns"]) == sum(record["rows"]) == record["area"] > 0
    assert record["centre_column"] == record["columns"][23]
    assert record["centre_row"] == record["rows"][45]
    assert record["chain_length"] == len(record["chain_code"]) > 0
    assert 0 <= record["threshold"] <= 255
    assert row["chain_code"] == "".join(map(str, record["chain_code"]))
    assert [int(row["column_%d" % x]) for x in range(46)] == record["columns"]
    assert [int(row["row_%d" % y]) for y in range(90)] == record["rows"]
    assert int(row["width"]) == record["width"] and int(row["area"]) == record["area"]
print("ok")
)");
  const std::string command = "python3 " + script.string() + " " + jsonl.string() + " " + csv.string();
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(BatchFixture, OrderAndResultsDoNotDependOnTheNumberOfWorkers) {
  const CliRun one = Batch({"--jobs", "1", "--jsonl", "-", Set()});
  for (const char* jobs : {"2", "5"}) EXPECT_EQ(Batch({"--jobs", jobs, "--jsonl", "-", Set()}).out, one.out) << jobs;
}

TEST_F(BatchFixture, AListSplitIntoPartsAndJoinedGivesTheLinesOfOneRun) {
  std::string all;
  for (const auto& path : paths_) all += path + "\n";
  const CliRun whole = Batch({"--jsonl", "-", "-"}, all);
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(Lines(whole.out).size(), paths_.size());
  const CliRun first = Batch({"--jsonl", "-", "-"}, paths_[0] + "\n");
  const CliRun rest = Batch({"--jsonl", "-", "-"}, paths_[1] + "\r\n\n" + paths_[2] + "\n");
  EXPECT_EQ(first.out + rest.out, whole.out);
}

TEST(BatchUsage, RefusesABadCommandLine) {
  const std::vector<std::string> bad[] = {
      {"--jsonl", "-"},                            // no input
      {"somewhere"},                               // no output
      {"--jsonl", "-", "--jobs", "0", "x"},        // no workers
      {"--jsonl", "-", "--jobs", "many", "x"},     //
      {"--jsonl", "-", "--road", "features", "x"}, // not a picture command
      {"--jsonl", "-", "--road", "threshold 300", "x"},
      {"--jsonl", "-", "--frobnicate", "x"},
      {"--charts", "--jsonl", "-", "x"},           // charts go only with feature files
  };
  for (const auto& args : bad) {
    const CliRun run = Batch(args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_NE(run.err.find("usage: charcell-cli batch"), std::string::npos);
  }
  EXPECT_EQ(Batch({"--help"}).status, 0);
}

}  // namespace
}  // namespace charcell
