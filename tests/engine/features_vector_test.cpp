// The feature sets' rows and the names of their columns.

#include "features/FeatureVector.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

namespace charcell {
namespace {

TEST(FeatureSets, EachNamesEveryValueOfItsRowOnceAndFillsJustItsRow) {
  Measurements m;
  const std::vector<std::int32_t> chain = {0, 0, 2, 7, 4, 4, 4};
  std::set<std::string_view> setNames;
  for (const FeatureSet& set : FeatureSets()) {
    SCOPED_TRACE(std::string(set.name));
    EXPECT_TRUE(setNames.insert(set.name).second);
    const std::vector<std::string> names = set.names();
    EXPECT_EQ(names.size(), set.length);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    std::vector<std::int32_t> rows = {-1, -2};
    AppendFeatureRow(set, {m, chain}, rows);
    AppendFeatureRow(set, {m, chain}, rows);
    ASSERT_EQ(rows.size(), 2 + 2 * set.length);
    EXPECT_EQ(rows[0], -1);
    EXPECT_EQ(rows[1], -2);
    EXPECT_TRUE(std::equal(rows.begin() + 2, rows.begin() + 2 + set.length, rows.begin() + 2 + set.length));
  }
}

// Each count stands under its own name: the measurements' under theirs, the
// chain code's steps under the direction they go.
TEST(FeatureSets, TheDefaultSetsCountsStandUnderTheirNames) {
  const FeatureSet& counts = DefaultFeatureSet();
  EXPECT_EQ(counts.name, "counts");
  Measurements m;
  std::iota(m.columns.begin(), m.columns.end(), 100);
  std::iota(m.rows.begin(), m.rows.end(), 200);
  m.centreColumn = 7;
  m.centreRow = 8;
  m.area = 9;
  const std::vector<std::int32_t> chain = {0, 0, 2, 7, 4, 4, 4};
  std::vector<std::int32_t> row;
  AppendFeatureRow(counts, {m, chain}, row);
  const std::vector<std::string> names = counts.names();
  ASSERT_EQ(row.size(), names.size());
  std::map<std::string, std::int32_t> value;
  for (std::size_t i = 0; i < names.size(); ++i) value[names[i]] = row[i];
  EXPECT_EQ(names.size(), CellWidth + CellHeight + 3 + 8);
  for (int x = 0; x < CellWidth; ++x) EXPECT_EQ(value.at("column_" + std::to_string(x)), 100 + x);
  for (int y = 0; y < CellHeight; ++y) EXPECT_EQ(value.at("row_" + std::to_string(y)), 200 + y);
  EXPECT_EQ(value.at("centre_column"), 7);
  EXPECT_EQ(value.at("centre_row"), 8);
  EXPECT_EQ(value.at("area"), 9);
  const std::map<int, int> steps = {{0, 2}, {2, 1}, {4, 3}, {7, 1}};
  for (int d = 0; d < 8; ++d)
    EXPECT_EQ(value.at("direction_" + std::to_string(d)), steps.contains(d) ? steps.at(d) : 0) << d;
}

}  // namespace
}  // namespace charcell
