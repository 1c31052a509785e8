#include "platform/Big5.h"
#include "platform/Failure.h"
#include "platform/NearestWord.h"
#include "platform/StringList.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <sys/stat.h>

namespace charcell {
namespace {

TEST(Big5, ConvertsTheSystemsTextsAndMarksWhatItCannotHold) {
  struct Case {
    std::string utf8;
    std::string big5;
  };
  const Case cases[] = {
      {"面積", "\xAD\xB1\xBF\x6E"},
      {"面積312", "\xAD\xB1\xBF\x6E" "312"},
      {"2,2, ", "2,2, "},
      {"", ""},
      {"a\xF0\x9F\x98\x80" "b", "a?b"},  // an emoji has no Big5 form
      {"\xFF", "?"},                       // broken UTF-8
  };
  for (const auto& c : cases) EXPECT_EQ(ToBig5(c.utf8), c.big5) << c.utf8;
}

TEST(ErrorBoxText, AddsAFullStopOnlyAfterCharactersThatSortAfterIt) {
  EXPECT_EQ(ErrorBoxText("Bitmap image is not valid"), "Bitmap image is not valid.");
  EXPECT_EQ(ErrorBoxText("JPEG error #53"), "JPEG error #53.");
  EXPECT_EQ(ErrorBoxText("面積"), "面積.");
  for (const std::string done : {"end.", "end!", "(end)", "end,"}) EXPECT_EQ(ErrorBoxText(done), done);
  // A refusal's reason comes after the first sentence, which keeps its full stop.
  EXPECT_EQ(ErrorBoxText(BitmapNotValid("why").what()), "Bitmap image is not valid. (why)");
}

class StringListFile : public ::testing::Test {
 protected:
  testing::TempDir folder_;
  const std::filesystem::path& dir_ = folder_.path();
};

TEST_F(StringListFile, WritesEveryLineInBig5WithCrLfAndAnEmptyListAsNoBytes) {
  StringList list;
  list.SaveToFile(dir_ / "empty.txt");
  EXPECT_EQ(testing::ReadFileBytes(dir_ / "empty.txt"), "");
  list.Add("0");
  list.Add("面積12");
  list.SaveToFile(dir_ / "two.txt");
  EXPECT_EQ(testing::ReadFileBytes(dir_ / "two.txt"), "0\r\n\xAD\xB1\xBF\x6E" "12\r\n");
}

TEST_F(StringListFile, AFailedSaveLeavesTheOldFileAndNoLeftovers) {
  StringList list;
  list.Add("old");
  list.SaveToFile(dir_ / "kept.txt");
  if (::geteuid() != 0) {
    ::chmod(dir_.c_str(), 0555);
    StringList other;
    other.Add("new");
    EXPECT_THROW(other.SaveToFile(dir_ / "kept.txt"), Failure);
    ::chmod(dir_.c_str(), 0755);
  }
  // A folder in the way of the name cannot be replaced by a file.
  std::filesystem::create_directory(dir_ / "taken");
  try {
    list.SaveToFile(dir_ / "taken");
    FAIL() << "saving over a folder succeeded";
  } catch (const Failure& f) {
    EXPECT_EQ(std::string(f.what()), "Cannot create file " + (dir_ / "taken").string() + ": Is a directory");
  }
  EXPECT_EQ(testing::ReadFileBytes(dir_ / "kept.txt"), "old\r\n");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 2);
}

// The guess offered for a mistyped word: near enough for the word's length,
// a swap of neighbours one slip, and no guess where a short word is as near
// to several.
TEST(NearestWord, GuessesOnlyWhatIsNearEnoughToHaveBeenMeant) {
  const std::vector<std::string> words = {"normalise", "threshold", "grey", "negative", "thin", "--jsonl", "--csv",
                                          "-0", "-h"};
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"normalize", "normalise"}, {"NORMALISE", "normalise"}, {"treshold", "threshold"}, {"threshodl", "threshold"},
      {"nrmlise", "normalise"},   {"gray", "grey"},           {"thni", "thin"},          {"thing", "thin"},
      {"negitave", "negative"},   {"--jsnol", "--jsonl"},     {"--json", "--jsonl"},     {"--csvs", "--csv"},
      {"-x", std::nullopt},       {"grey", std::nullopt},     {"frobnicate", std::nullopt}, {"contrast", std::nullopt},
  };
  for (const auto& [given, meant] : cases) EXPECT_EQ(NearestWord(given, words), meant) << given;
  EXPECT_EQ(DidYouMean("normalize", words), " (did you mean normalise?)");
  EXPECT_EQ(DidYouMean("frobnicate", words), "");
}

}  // namespace
}  // namespace charcell
