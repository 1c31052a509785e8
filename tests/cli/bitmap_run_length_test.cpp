#include "engine/pictures_fixtures.h"
#include "support/CliRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace charcell {
namespace {

using charcell::testing::CliRun;
using charcell::testing::ReadFileBytes;
using charcell::testing::TempDir;
using charcell::testing::WriteFileBytes;

// Runs the installed program through the shell, its two streams into files.
CliRun RunProgram(const TempDir& dir, const std::string& args) {
  const std::string out = (dir / "stdout").string();
  const std::string err = (dir / "stderr").string();
  const std::string command = std::string(CHARCELL_CLI_PATH) + " " + args + " >'" + out + "' 2>'" + err + "'";
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw)) << command;
  return {WEXITSTATUS(raw), ReadFileBytes(out), ReadFileBytes(err)};
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// Everything a run leaves, read back: its two streams and the eight feature files.
std::string RoadResult(const TempDir& dir, const std::filesystem::path& picture, const std::string& folder) {
  const CliRun run = RunProgram(dir, "open " + Quoted(picture) +
                                         " normalise threshold 128 otsu features chaincode save-features " +
                                         Quoted(dir / folder));
  EXPECT_EQ(run.status, 0) << run.err;
  std::string result = run.out + "|" + run.err;
  for (const char* name : {"X.bmp", "Y.bmp", "X.txt", "Y.txt", "chaincode.txt", "Hor.txt", "Ver.txt", "area.txt"})
    result += "|" + ReadFileBytes(dir / folder / name);
  return result;
}

TEST(RunLengthBitmapOnTheCommandLine, GivesWhatItsUncompressedTwinGives) {
  TempDir dir;
  const std::pair<const char*, testing::RunLengthTwins> cases[] = {{"rle8", testing::RunLength8Twins()},
                                                                  {"rle4", testing::RunLength4Twins()}};
  for (const auto& [name, twins] : cases) {
    SCOPED_TRACE(name);
    const auto plain = dir / (std::string(name) + "-plain.bmp");
    const auto coded = dir / (std::string(name) + "-coded.bmp");
    WriteFileBytes(plain, twins.plain.Bytes());
    WriteFileBytes(coded, twins.coded.Bytes());

    const std::string fromCoded = RoadResult(dir, coded, std::string(name) + "-coded");
    EXPECT_EQ(fromCoded, RoadResult(dir, plain, std::string(name) + "-plain"));
    EXPECT_NE(fromCoded.find("otsu "), std::string::npos);

    const CliRun batch = RunProgram(dir, "batch --jsonl - " + Quoted(coded) + " " + Quoted(plain));
    EXPECT_EQ(batch.status, 0) << batch.err;
    const std::size_t newline = batch.out.find('\n');
    ASSERT_NE(newline, std::string::npos);
    std::string first = batch.out.substr(0, newline);
    const std::string second = batch.out.substr(newline + 1);
    first.replace(first.find(coded.string()), coded.string().size(), plain.string());
    EXPECT_EQ(first + "\n", second);
  }
}

TEST(RunLengthBitmapOnTheCommandLine, ABrokenOneFailsWithItsReasonInTheMessageAndTheRecord) {
  TempDir dir;
  testing::BmpLayout layout = testing::RunLength4Twins().coded;
  layout.codes[0] = 8;  // a run of 8 pixels on a line of 7
  const auto broken = dir / "broken.bmp";
  WriteFileBytes(broken, layout.Bytes());
  const std::string message = "Bitmap image is not valid. (RLE run passes the end of line 0)";

  const CliRun open = RunProgram(dir, "open " + Quoted(broken) + " features");
  EXPECT_EQ(open.status, 1);
  EXPECT_NE(open.err.find("charcell-cli: " + message + "\n"), std::string::npos) << open.err;

  const CliRun batch = RunProgram(dir, "batch --jsonl - " + Quoted(broken));
  EXPECT_EQ(batch.status, 1);
  EXPECT_NE(batch.out.find("\"error\":\"" + message + "\""), std::string::npos) << batch.out;
}

}  // namespace
}  // namespace charcell
