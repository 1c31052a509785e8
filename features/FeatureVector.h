#pragma once

#include "features/FeatureCommands.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace charcell {

// What the road leaves of one character for its feature rows. A set that
// reads more of it (the cell itself, say) gets it added here.
struct FeatureInput {
  const Measurements& measurements;
  std::span<const std::int32_t> chainCode;
  // The gradient feature of the normalised square, when the road was asked
  // for it (kGradientLength values), else empty.
  std::span<const float> gradient = {};
};

// A named, fixed-length vector of numbers a character gives a matrix for
// machine learning: one row a character, a column a name. Front ends make
// their matrices and name their columns from these alone, so a new set is
// one more entry of FeatureSets(). A set holds counts (integers) or reals:
// exactly one of its fills is given.
struct FeatureSet {
  std::string_view name;
  std::size_t length;
  std::vector<std::string> (*names)();  // `length` of them, in row order
  void (*fillCounts)(const FeatureInput& input, std::span<std::int32_t> row);  // row.size() == length
  void (*fillReals)(const FeatureInput& input, std::span<float> row);          // row.size() == length
  // Whether its row needs the road's gradient feature (FeatureInput::gradient).
  bool readsGradient = false;

  bool Counts() const { return fillCounts != nullptr; }
};

// Every set, the one a front end gives unless asked for another first.
std::span<const FeatureSet> FeatureSets();
inline const FeatureSet& DefaultFeatureSet() { return FeatureSets().front(); }
// Nullptr for a name no set has.
const FeatureSet* FeatureSetNamed(std::string_view name);

// The sets a front end names together: "design" (the default, the first set
// alone), "gradient", "both" (the two, in that order). The design's are
// counts; a kind with any set of reals gives real rows.
struct FeatureKind {
  std::string_view name;
  std::vector<const FeatureSet*> sets;

  bool Counts() const;
  bool ReadsGradient() const;
  std::size_t Length() const;
  std::vector<std::string> Names() const;
};
std::span<const FeatureKind> FeatureKinds();
inline const FeatureKind& DefaultFeatureKind() { return FeatureKinds().front(); }
// Nullptr for a name no kind has.
const FeatureKind* FeatureKindNamed(std::string_view name);

// The set's row of one character into `row`, which holds set.length
// values: a set of counts into counts (a set of reals is refused with
// std::logic_error), any set into reals (counts converted, exactly while
// below 2^24). A row of another length is refused with std::logic_error.
void FillFeatureRow(const FeatureSet& set, const FeatureInput& input, std::span<std::int32_t> row);
void FillFeatureRow(const FeatureSet& set, const FeatureInput& input, std::span<float> row);
// The kind's row: its sets' rows in turn, kind.Length() values.
template <typename Value>
void FillFeatureRow(const FeatureKind& kind, const FeatureInput& input, std::span<Value> row) {
  for (const FeatureSet* set : kind.sets) {
    FillFeatureRow(*set, input, row.first(std::min(set->length, row.size())));
    row = row.subspan(std::min(set->length, row.size()));
  }
  if (!row.empty()) throw std::logic_error("a row longer than its kind's");
}

}  // namespace charcell
