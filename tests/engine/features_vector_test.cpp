// The feature sets' rows and the names of their columns.

#include "features/FeatureVector.h"
#include "features/GradientFeature.h"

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
  std::vector<float> gradient(kGradientLength);
  std::iota(gradient.begin(), gradient.end(), 0.5F);
  std::set<std::string_view> setNames;
  for (const FeatureSet& set : FeatureSets()) {
    SCOPED_TRACE(std::string(set.name));
    EXPECT_TRUE(setNames.insert(set.name).second);
    const std::vector<std::string> names = set.names();
    EXPECT_EQ(names.size(), set.length);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    // Two rows between marks: each fills its own values alone, and the same input the same values.
    std::vector<float> rows(3 + 2 * set.length, -1);
    FillFeatureRow(set, {m, chain, gradient}, std::span(rows).subspan(1, set.length));
    FillFeatureRow(set, {m, chain, gradient}, std::span(rows).subspan(2 + set.length, set.length));
    EXPECT_EQ(rows[0], -1);
    EXPECT_EQ(rows[1 + set.length], -1);
    EXPECT_EQ(rows.back(), -1);
    EXPECT_TRUE(std::equal(rows.begin() + 1, rows.begin() + 1 + set.length, rows.begin() + 2 + set.length));
    EXPECT_THROW(FillFeatureRow(set, {m, chain, gradient}, std::span(rows).first(set.length + 1)), std::logic_error);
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
  std::vector<std::int32_t> row(counts.length);
  FillFeatureRow(counts, {m, chain}, std::span(row));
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

// The kinds the front ends name: the design's counts alone unless asked, the
// gradient's reals, or both in that order; a kind's row is its sets' rows.
TEST(FeatureKinds, TheDesignComesFirstAndBothJoinsTheTwoSets) {
  EXPECT_EQ(DefaultFeatureKind().name, "design");
  EXPECT_EQ(DefaultFeatureKind().Names(), DefaultFeatureSet().names());
  EXPECT_TRUE(DefaultFeatureKind().Counts());
  EXPECT_FALSE(DefaultFeatureKind().ReadsGradient());
  const FeatureKind* gradient = FeatureKindNamed("gradient");
  const FeatureKind* both = FeatureKindNamed("both");
  ASSERT_TRUE(gradient && both);
  EXPECT_EQ(FeatureKindNamed("counts"), nullptr);
  EXPECT_FALSE(gradient->Counts());
  EXPECT_TRUE(both->ReadsGradient());
  EXPECT_EQ(gradient->Names(), GradientFeatureNames());
  std::vector<std::string> joined = DefaultFeatureSet().names();
  for (const std::string& name : GradientFeatureNames()) joined.push_back(name);
  EXPECT_EQ(both->Names(), joined);
  EXPECT_EQ(both->Length(), joined.size());

  Measurements m;
  m.area = 17;
  std::vector<float> values(kGradientLength);
  std::iota(values.begin(), values.end(), 0.25F);
  std::vector<float> row(both->Length());
  FillFeatureRow(*both, {m, {}, values}, std::span(row));
  EXPECT_EQ(row[CellWidth + CellHeight + 2], 17.0F);  // area
  EXPECT_TRUE(std::equal(values.begin(), values.end(), row.end() - kGradientLength));
  // Reals have no row of counts, nor a gradient row a road that was not asked for it.
  std::vector<std::int32_t> counts(kGradientLength);
  EXPECT_THROW(FillFeatureRow(*gradient->sets.front(), {m, {}, values}, std::span(counts)), std::logic_error);
  EXPECT_THROW(FillFeatureRow(*gradient->sets.front(), {m, {}}, std::span(row).last(kGradientLength)),
               std::logic_error);
  EXPECT_THROW(FillFeatureRow(*both, {m, {}, values}, std::span(row).first(both->Length() - 1)), std::logic_error);
}

}  // namespace
}  // namespace charcell
