#include "cli/BatchOptions.h"
#include "cli/Replay.h"
#include "cli/ReplayWords.h"
#include "road/RoadWords.h"
#include "support/BatchInMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace charcell {
namespace {

using charcell::testing::Lines;

constexpr std::size_t kHelpColumn = 19;

std::string Named(const char* word, const char* argument) {
  return std::string(word) + (argument ? std::string(" ") + argument : "");
}

// The text of the line that names `left` in the usage's left column, from
// its help column on; empty when no line does.
std::string HelpOf(const std::string& usage, const std::string& left) {
  for (const auto& line : Lines(usage)) {
    if (line.rfind("  " + left + " ", 0) != 0) continue;
    const std::size_t help = line.find_first_not_of(' ', 2 + left.size());
    return help == std::string::npos ? std::string() : line.substr(help);
  }
  return {};
}

TEST(Usages, TheReplaysNamesEveryWordWithItsArgumentAndHelp) {
  const std::string usage = Usage();
  for (const auto& word : ReplayWordList())
    EXPECT_EQ(HelpOf(usage, Named(word.word, word.argument)), word.help) << word.word;
}

TEST(Usages, TheBatchsNamesEveryOptionWithItsValueAndEveryLineOfItsHelp) {
  const std::string usage = BatchUsage();
  for (const auto& option : BatchOptionList()) {
    const std::string left = option.alias ? std::string(option.alias) + ", " + Named(option.name, option.value)
                                          : Named(option.name, option.value);
    const std::vector<std::string> help = Lines(option.help);
    EXPECT_EQ(HelpOf(usage, left), help.front()) << left;
    for (std::size_t i = 1; i < help.size(); ++i)
      EXPECT_NE(usage.find('\n' + std::string(kHelpColumn, ' ') + help[i] + '\n'), std::string::npos) << help[i];
  }
}

// The road's words follow --road's help, wrapped within 79 columns at its
// help column, each word with its argument on one line.
TEST(Usages, TheBatchsListsEveryRoadWordInTheTablesOrder) {
  const std::vector<std::string> lines = Lines(BatchUsage());
  const auto road = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
    return line.rfind("  --road ", 0) == 0;
  });
  ASSERT_NE(road, lines.end());
  std::vector<std::string> listed;
  for (auto line = road + 1; line != lines.end() && line->rfind(std::string(kHelpColumn, ' '), 0) == 0; ++line) {
    EXPECT_LE(line->size(), 79u) << *line;
    listed.push_back(line->substr(kHelpColumn));
  }
  std::string list;
  for (const auto& line : listed) list += (list.empty() ? "" : " ") + line;
  for (const auto& word : PictureWords()) {
    const std::string named = Named(word.word, word.argument);
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                            [&](const std::string& line) { return line.find(named) != std::string::npos; }))
        << named;
  }
  std::string expected;
  for (const auto& word : PictureWords())
    expected += (expected.empty() ? "(" : ", ") + Named(word.word, word.argument);
  EXPECT_EQ(list, expected + "); default \"" + kDefaultRoad + "\"");
}

}  // namespace
}  // namespace charcell
