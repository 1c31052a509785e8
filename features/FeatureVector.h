#pragma once

#include "features/FeatureCommands.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace charcell {

// What the road leaves of one character for its feature rows. A set that
// reads more of it (the cell itself, say) gets it added here.
struct FeatureInput {
  const Measurements& measurements;
  std::span<const std::int32_t> chainCode;
};

// A named, fixed-length vector of numbers a character gives a matrix for
// machine learning: one row a character, a column a name. Front ends make
// their matrices and name their columns from these alone, so a new set is
// one more entry of FeatureSets().
struct FeatureSet {
  std::string_view name;
  std::size_t length;
  std::vector<std::string> (*names)();  // `length` of them, in row order
  void (*fill)(const FeatureInput& input, std::span<std::int32_t> row);  // row.size() == length
};

// Every set, the one a front end gives unless asked for another first.
std::span<const FeatureSet> FeatureSets();
inline const FeatureSet& DefaultFeatureSet() { return FeatureSets().front(); }

// The set's row of one character, added to the end of `rows`.
void AppendFeatureRow(const FeatureSet& set, const FeatureInput& input, std::vector<std::int32_t>& rows);

}  // namespace charcell
