#include "cli/Replay.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <sys/wait.h>

namespace charcell {
namespace {

using charcell::testing::ReadFileBytes;
using charcell::testing::CliRun;
using charcell::testing::TempDir;
using charcell::testing::WriteFileBytes;

CliRun Replay(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunReplay(args, out, err);
  return {status, out.str(), err.str()};
}

std::string WriteDiskPicture(const TempDir& dir) {
  QImage image(92, 180, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = 30; y < 150; ++y)
    for (int x = 20; x < 70; ++x)
      if ((x - 45) * (x - 45) * 4 + (y - 90) * (y - 90) < 55 * 55) image.setPixel(x, y, qRgb(10, 10, 10));
  const std::string path = (dir / "disk.bmp").string();
  EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
  return path;
}

TEST(Replay, RefusesABadCommandLineBeforeRunningAnything) {
  TempDir dir;
  const std::string out = (dir / "out").string();
  const std::vector<std::string> bad[] = {
      {},
      {"frobnicate"},
      {"open"},
      {"threshold"},
      {"threshold", "256"},
      {"threshold", "-1"},
      {"threshold", "12x"},
      {"threshold", ""},
      {"save-features", out, "open"},  // the missing argument comes last
  };
  for (const auto& args : bad) {
    const CliRun run = Replay(args);
    EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(run.err.find("charcell-cli: "), 0u) << run.err;
    // One line of what is wrong, one of where to read more: not the whole usage.
    EXPECT_EQ(run.err.substr(run.err.find('\n') + 1), "Try 'charcell-cli --help' for more information.\n");
  }
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(Replay, HelpPrintsTheUsageOnStandardOutput) {
  EXPECT_EQ(Replay({"-h"}).out, Replay({"--help"}).out);
  const CliRun run = Replay({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* word : {"open FILE", "normalise", "threshold", "features", "chaincode", "save-features DIR",
                           "save-image FILE", "save-jpeg FILE", "otsu", "thin", "contour", "highpass", "grey",
                           "negative"})
    EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

TEST(Replay, AWarningGoesToStandardErrorAndTheRunGoesOn) {
  TempDir dir;
  const CliRun run = Replay({"threshold", "10", "features", "save-features", (dir / "out").string()});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "忘記放圖囉!!\n忘記放圖囉!!\n");
  // The empty colour planes binarise to an all-black cell.
  EXPECT_EQ(ReadFileBytes(dir / "out" / "area.txt"), "\xAD\xB1\xBF\x6E" "4140\r\n");
}

TEST(Replay, AFailureEndsTheRunWithStatusOne) {
  TempDir dir;
  const std::string missing = (dir / "missing.bmp").string();
  const CliRun run = Replay({"open", missing, "features", "save-features", (dir / "out").string()});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Cannot open file " + missing + ": No such file or directory."), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "out"));

  WriteFileBytes(dir / "file", "x");
  const CliRun blocked = Replay({"features", "save-features", (dir / "file").string()});
  EXPECT_EQ(blocked.status, 1);
  // The batch's wording for the same failure.
  EXPECT_NE(blocked.err.find("\ncharcell-cli: Cannot create folder " + (dir / "file").string() + ": Not a directory.\n"),
            std::string::npos) << blocked.err;
}

TEST(Replay, TheWholeRoadWritesTheEightFiles) {
  TempDir dir;
  const std::string picture = WriteDiskPicture(dir);
  const CliRun run = Replay({"--verbose", "open", picture, "normalise", "threshold", "128", "features", "chaincode",
                          "save-features", (dir / "out").string(), "otsu"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.rfind("Form1 -- 執行時間 = ", 0), 0u) << run.err;
  EXPECT_EQ(run.out, "otsu 255\n");  // a binarised cell holds only 0 and 255
  for (const char* name : {"X.bmp", "Y.bmp", "X.txt", "Y.txt", "chaincode.txt", "Hor.txt", "Ver.txt", "area.txt"})
    EXPECT_TRUE(std::filesystem::exists(dir / "out" / name)) << name;
  const std::string area = ReadFileBytes(dir / "out" / "area.txt");
  ASSERT_GT(area.size(), 6u);
  EXPECT_NE(area.substr(4), "0\r\n");
  const std::string columns = ReadFileBytes(dir / "out" / "X.txt");
  EXPECT_EQ(std::count(columns.begin(), columns.end(), '\n'), 46);
}

TEST(Replay, TheProgramsExitStatusIsTheRunsStatus) {
  TempDir dir;
  const std::pair<std::string, int> runs[] = {
      {"--help", 0},
      {"open " + (dir / "missing.bmp").string(), 1},
      {"threshold 300", 2},
  };
  for (const auto& [args, status] : runs) {
    const std::string command = std::string(CHARCELL_CLI_PATH) + " " + args + " >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), status) << args;
  }
}

}  // namespace
}  // namespace charcell
