#include "cli/Batch.h"
#include "batch/FeatureFolder.h"
#include "cli/Replay.h"
#include "support/BatchInMemory.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace charcell {
namespace {

using charcell::testing::ReadFileBytes;
using charcell::testing::BatchInMemory;
using charcell::testing::CliRun;
using charcell::testing::Lines;
using charcell::testing::TempDir;
using charcell::testing::WriteFileBytes;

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
  const CliRun run = BatchInMemory({"--jobs", "3", "--jsonl", "-", Set()});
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
  const CliRun run = BatchInMemory({"--road", road, "--out", (dir_ / "batch").string(), "--charts", "--jsonl",
                            (dir_ / "feats.jsonl").string(), pictures[0], pictures[1]});
  ASSERT_EQ(run.status, 0) << run.err;
  for (std::size_t i = 0; i < 2; ++i) {
    std::ostringstream out, err;
    const auto replayFolder = dir_ / ("replay-" + std::to_string(i));
    const auto batchFolder = dir_ / "batch" / FeatureFolderFor(pictures[i]);
    ASSERT_EQ(RunReplay({"open", pictures[i], "normalise", "threshold", "otsu", "thin", "features", "chaincode",
                         "save-features", replayFolder.string()},
                        out, err),
              0)
        << err.str();
    for (const char* file :
         {"X.bmp", "Y.bmp", "X.txt", "Y.txt", "chaincode.txt", "Hor.txt", "Ver.txt", "area.txt"}) {
      const std::string fromBatch = ReadFileBytes(batchFolder / file);
      EXPECT_FALSE(fromBatch.empty()) << batchFolder << "/" << file;
      EXPECT_TRUE(fromBatch == ReadFileBytes(replayFolder / file)) << batchFolder << "/" << file;
    }
  }
}

TEST_F(BatchFixture, ResultsParseAsJsonAndCsvWithTheirFields) {
  const auto jsonl = dir_ / "feats.jsonl";
  const auto csv = dir_ / "feats.csv";
  ASSERT_EQ(BatchInMemory({"--jsonl", jsonl.string(), "--csv", csv.string(), Set()}).status, 1);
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
    assert row["chain_code"] == "c" + "".join(map(str, record["chain_code"]))
    assert [int(row["column_%d" % x]) for x in range(46)] == record["columns"]
    assert [int(row["row_%d" % y]) for y in range(90)] == record["rows"]
    assert int(row["width"]) == record["width"] and int(row["area"]) == record["area"]
print("ok")
)");
  const std::string command = "python3 " + script.string() + " " + jsonl.string() + " " + csv.string();
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST_F(BatchFixture, OrderAndResultsDoNotDependOnTheNumberOfWorkers) {
  const CliRun one = BatchInMemory({"--jobs", "1", "--jsonl", "-", Set()});
  // 0 is one a core, as Python's jobs=0.
  for (const char* jobs : {"0", "2", "5"}) EXPECT_EQ(BatchInMemory({"--jobs", jobs, "--jsonl", "-", Set()}).out, one.out) << jobs;
}

TEST_F(BatchFixture, AListSplitIntoPartsAndJoinedGivesTheLinesOfOneRun) {
  std::string all;
  for (const auto& path : paths_) all += path + "\n";
  const CliRun whole = BatchInMemory({"--jsonl", "-", "-"}, all);
  ASSERT_EQ(whole.status, 0) << whole.err;
  EXPECT_EQ(Lines(whole.out).size(), paths_.size());
  const CliRun first = BatchInMemory({"--jsonl", "-", "-"}, paths_[0] + "\n");
  const CliRun rest = BatchInMemory({"--jsonl", "-", "-"}, paths_[1] + "\r\n\n" + paths_[2] + "\n");
  EXPECT_EQ(first.out + rest.out, whole.out);
}

TEST(BatchUsage, RefusesABadCommandLine) {
  const std::vector<std::string> bad[] = {
      {"--jsonl", "-"},                            // no input
      {"--road", "normalise", "x"},                // never binarises
      {"--road", "threshold 128 grey", "x"},       // grey levels undo the binarisation
      {"--jsonl", "-", "--jobs", "many", "x"},     //
      {"--jsonl", "-", "--road", "features", "x"}, // not a picture command
      {"--jsonl", "-", "--road", "threshold 300", "x"},
      {"--jsonl", "-", "--frobnicate", "x"},
      {"--charts", "--jsonl", "-", "x"},           // charts go only with feature files
      {"--jsonl", "f.out", "--csv", "./f.out", "x"},  // one file for two kinds of record
      {"--resume", "--jsonl", "-", "x"},           // standard output cannot be continued
      {"--jobs", "65", "x"},
  };
  for (const auto& args : bad) {
    const CliRun run = BatchInMemory(args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    // What is wrong on one line, then where to read more.
    const auto lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 2u) << run.err;
    EXPECT_EQ(lines[0].rfind("charcell-cli batch: ", 0), 0u) << run.err;
    EXPECT_EQ(lines[1], "Try 'charcell-cli batch --help' for more information.");
    EXPECT_TRUE(run.out.empty());
  }
  for (const char* help : {"--help", "-h"}) {
    const CliRun run = BatchInMemory({help});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("usage: charcell-cli batch"), std::string::npos);
    // Wherever it stands, even as another option's value, and however wrong the rest.
    EXPECT_EQ(BatchInMemory({"--jobs", "many", "--jsonl", help}).out, run.out);
  }
}

TEST_F(BatchFixture, AGreyRoadIsMeasuredOnlyWhenAllowed) {
  const CliRun refused = BatchInMemory({"--road", "normalise", Set()});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("add threshold"), std::string::npos) << refused.err;
  const CliRun allowed = BatchInMemory({"--road", "normalise", "--allow-grey", paths_[0]});
  EXPECT_EQ(allowed.status, 0) << allowed.err;
  EXPECT_NE(allowed.out.find("\"threshold\":null"), std::string::npos) << allowed.out;
}

// A road is measured only when the cell the features count was written from
// the picture through a binarisation; the others would give every picture
// the same record (area 4140 or 0), which looks like a result.
TEST_F(BatchFixture, ARoadIsMeasuredOnlyWhenItsRecordsDependOnThePicture) {
  const std::pair<const char*, const char*> refused[] = {
      {"normalise contour", "add threshold N|otsu"},
      {"normalise highpass", "add threshold N|otsu"},
      {"contour", "add threshold N|otsu"},
      {"normalise thin", "add threshold N|otsu"},
      {"normalise threshold 100 negative", "after step 3 (negative)"},
      {"normalise threshold 100 grey", "after step 3 (grey)"},
      {"normalise threshold 100 contour threshold 90 grey thin", "after step 5 (grey)"},
  };
  for (const auto& [road, reason] : refused) {
    const CliRun run = BatchInMemory({"--road", road, paths_[0]});
    EXPECT_EQ(run.status, 2) << road;
    EXPECT_NE(run.err.find(reason), std::string::npos) << road << ": " << run.err;
    EXPECT_NE(run.err.find("--allow-grey"), std::string::npos) << run.err;
  }
  const char* measured[] = {"normalise threshold otsu contour", "normalise threshold 150 highpass",
                            "normalise threshold 150 contour negative", "normalise threshold 150 thin",
                            "normalise grey threshold 150", "normalise negative threshold 150 thin"};
  for (const char* road : measured) {
    const CliRun run = BatchInMemory({"--road", road, paths_[0], paths_[1], paths_[2]});
    ASSERT_EQ(run.status, 0) << road << ": " << run.err;
    std::set<std::string> areas;
    for (const auto& line : Lines(run.out)) areas.insert(line.substr(line.find("\"area\":"), 12));
    EXPECT_EQ(areas.size(), 3u) << road << " gives pictures of three characters one area:\n" << run.out;
  }
}

TEST_F(BatchFixture, AFolderInAListIsSearchedAsOnTheCommandLine) {
  const CliRun listed = BatchInMemory({"-"}, Set() + "\n");
  const CliRun named = BatchInMemory({Set()});
  EXPECT_EQ(listed.status, 1);
  EXPECT_EQ(Lines(listed.out).size(), 4u);
  EXPECT_EQ(listed.out, named.out);  // JSON lines on standard output without an output option
}

// A folder named that gives nothing to measure, even in its sub-folders, is
// named as it was given and fails the run; one with pictures only further
// down is no such folder.
TEST_F(BatchFixture, AFolderWithNothingToMeasureIsNamedAndFailsTheRun) {
  std::filesystem::create_directories(dir_ / "empty");
  std::filesystem::create_directories(dir_ / "words" / "deeper");
  WriteFileBytes(dir_ / "words" / "notes.txt", "no picture");
  const std::string empty = (dir_ / "empty").string(), words = (dir_ / "words").string() + "/";
  const std::string sub = (dir_ / "set" / "sub").string();
  const auto said = [](const std::string& folder) {
    return "charcell-cli batch: no pictures or samples found in " + folder + "\n";
  };
  struct Case {
    std::vector<std::string> args;
    std::string list;
    int status;
    std::size_t records;
    std::string err;
  };
  const Case cases[] = {
      {{empty}, "", 1, 0, said(empty)},
      {{words}, "", 1, 0, said(words)},
      {{empty, sub, words}, "", 1, 1, said(empty) + said(words)},
      {{"-"}, empty + "\n" + sub + "\n", 1, 1, said(empty)},
      {{(dir_ / "set").string() + "/./sub"}, "", 0, 1, ""},
      {{"--out", (dir_ / "out").string(), (dir_ / "out").string()}, "", 1, 0, said((dir_ / "out").string())},
  };
  for (const Case& c : cases) {
    const CliRun run = BatchInMemory(c.args, c.list);
    EXPECT_EQ(run.status, c.status) << c.args.front();
    EXPECT_EQ(run.err, c.err) << c.args.front();
    EXPECT_EQ(Lines(run.out).size(), c.records) << c.args.front();
  }
}

TEST(FeatureFolder, EveryPathGetsAFolderOfItsOwnBelowTheOutputFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"a/x.bmp", "a/x.bmp"},          // the extension keeps x.bmp and x.jpg apart
      {"a/x.jpg", "a/x.jpg"},
      {"b/x.bmp", "b/x.bmp"},          // the folders keep a/x.bmp and b/x.bmp apart
      {"/data/set/x.bmp", "%2F/data/set/x.bmp"},  // never where data/set/x.bmp goes
      {"data/set/x.bmp", "data/set/x.bmp"},
      {"//data/../x.bmp", "%2F/data/%2E%2E/x.bmp"},  // through a link data/.. need not be /
      {"%2F/data/set/x.bmp", "%252F/data/set/x.bmp"},
      {"./a//x.bmp", "a/x.bmp"},
      {"../up/x.bmp", "%2E%2E/up/x.bmp"},
      {"a/../../x.bmp", "a/%2E%2E/%2E%2E/x.bmp"},
      {"sub/../x.bmp", "sub/%2E%2E/x.bmp"},  // never where x.bmp goes: sub may be a link
      {"...bmp", "...bmp"},
      {"100%.bmp", "100%25.bmp"},      // so that no name can pose as an escaped ".."
      {"%2E%2E/x.bmp", "%252E%252E/x.bmp"},
  };
  for (const auto& [path, folder] : cases) EXPECT_EQ(FeatureFolderFor(path).string(), folder) << path;
}

}  // namespace
}  // namespace charcell
