#include "features/FeatureVector.h"

#include <algorithm>
#include <array>

namespace charcell {
namespace {

// The chain code's steps go one of eight ways, 0 up and on clockwise.
constexpr std::size_t kDirections = 8;

void AppendNumbered(std::vector<std::string>& names, const std::string& stem, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) names.push_back(stem + std::to_string(i));
}

// The record's counts of black pixels, and how many steps of the chain code
// go each way: its length differs from character to character, its
// directions' counts do not.
std::vector<std::string> CountNames() {
  std::vector<std::string> names;
  AppendNumbered(names, "column_", CellWidth);
  AppendNumbered(names, "row_", CellHeight);
  names.insert(names.end(), {"centre_column", "centre_row", "area"});
  AppendNumbered(names, "direction_", kDirections);
  return names;
}

void FillCounts(const FeatureInput& input, std::span<std::int32_t> row) {
  const Measurements& m = input.measurements;
  auto at = std::copy(m.columns.begin(), m.columns.end(), row.begin());
  at = std::copy(m.rows.begin(), m.rows.end(), at);
  *at++ = m.centreColumn;
  *at++ = m.centreRow;
  *at++ = m.area;
  std::array<std::int32_t, kDirections> directions{};
  for (const std::int32_t step : input.chainCode) ++directions.at(static_cast<std::size_t>(step));
  std::copy(directions.begin(), directions.end(), at);
}

constexpr std::array kFeatureSets{
    FeatureSet{"counts", CellWidth + CellHeight + 3 + kDirections, CountNames, FillCounts},
};

}  // namespace

std::span<const FeatureSet> FeatureSets() { return kFeatureSets; }

void AppendFeatureRow(const FeatureSet& set, const FeatureInput& input, std::vector<std::int32_t>& rows) {
  rows.resize(rows.size() + set.length);
  set.fill(input, std::span(rows).last(set.length));
}

}  // namespace charcell
