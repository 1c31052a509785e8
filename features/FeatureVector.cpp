#include "features/FeatureVector.h"

#include "features/GradientFeature.h"

#include <algorithm>
#include <array>
#include <stdexcept>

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

// The road measures the gradient feature on its workers; the row is its copy.
void FillGradient(const FeatureInput& input, std::span<float> row) {
  if (input.gradient.size() != kGradientLength)
    throw std::logic_error("the gradient features were not measured on the road");
  std::copy(input.gradient.begin(), input.gradient.end(), row.begin());
}

constexpr std::array kFeatureSets{
    FeatureSet{"counts", CellWidth + CellHeight + 3 + kDirections, CountNames, FillCounts, nullptr},
    FeatureSet{"gradient", kGradientLength, GradientFeatureNames, nullptr, FillGradient, true},
};

const std::array<FeatureKind, 3>& Kinds() {
  static const std::array<FeatureKind, 3> kinds{
      FeatureKind{"design", {&kFeatureSets[0]}},
      FeatureKind{"gradient", {&kFeatureSets[1]}},
      FeatureKind{"both", {&kFeatureSets[0], &kFeatureSets[1]}},
  };
  return kinds;
}

}  // namespace

std::span<const FeatureSet> FeatureSets() { return kFeatureSets; }

const FeatureSet* FeatureSetNamed(std::string_view name) {
  for (const FeatureSet& set : kFeatureSets)
    if (set.name == name) return &set;
  return nullptr;
}

bool FeatureKind::Counts() const {
  return std::all_of(sets.begin(), sets.end(), [](const FeatureSet* set) { return set->Counts(); });
}

bool FeatureKind::ReadsGradient() const {
  return std::any_of(sets.begin(), sets.end(), [](const FeatureSet* set) { return set->readsGradient; });
}

std::size_t FeatureKind::Length() const {
  std::size_t length = 0;
  for (const FeatureSet* set : sets) length += set->length;
  return length;
}

std::vector<std::string> FeatureKind::Names() const {
  std::vector<std::string> names;
  for (const FeatureSet* set : sets) {
    std::vector<std::string> more = set->names();
    names.insert(names.end(), more.begin(), more.end());
  }
  return names;
}

std::span<const FeatureKind> FeatureKinds() { return Kinds(); }

const FeatureKind* FeatureKindNamed(std::string_view name) {
  for (const FeatureKind& kind : Kinds())
    if (kind.name == name) return &kind;
  return nullptr;
}

namespace {

void CheckLength(const FeatureSet& set, std::size_t length) {
  if (length != set.length)
    throw std::logic_error("a row of " + std::to_string(length) + " values for the set " + std::string(set.name) +
                           " of " + std::to_string(set.length));
}

}  // namespace

void FillFeatureRow(const FeatureSet& set, const FeatureInput& input, std::span<std::int32_t> row) {
  if (!set.Counts()) throw std::logic_error("a set of reals has no row of counts");
  CheckLength(set, row.size());
  set.fillCounts(input, row);
}

void FillFeatureRow(const FeatureSet& set, const FeatureInput& input, std::span<float> row) {
  CheckLength(set, row.size());
  if (!set.Counts()) {
    set.fillReals(input, row);
    return;
  }
  std::vector<std::int32_t> counts(set.length);
  set.fillCounts(input, counts);
  std::transform(counts.begin(), counts.end(), row.begin(), [](std::int32_t v) { return static_cast<float>(v); });
}

}  // namespace charcell
