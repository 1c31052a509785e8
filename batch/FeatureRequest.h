#pragma once

#include "features/FeatureVector.h"
#include "road/CharacterRoad.h"

#include <optional>
#include <string>
#include <string_view>

namespace charcell {

// What every front end asks for by name (--features, --normalise, --size;
// Python's kind, normalise, size), checked once here: the kind of features,
// and for a kind that reads the gradient, how the road normalises its
// square. Throws std::invalid_argument with the message a front end shows.
struct FeatureRequest {
  const FeatureKind* kind;
  std::optional<GradientRequest> gradient;  // only for a kind that reads it
};
FeatureRequest FeatureRequestOf(std::string_view kind, std::string_view normalise, int size);

// The square alone (Python's cells of normalised squares), checked the same way.
GradientRequest SquareRequestOf(std::string_view normalise, int size);

// The names a value may take, as usage and errors list them: "design|gradient|both".
std::string FeatureKindChoices();
std::string NormalisationChoices();

}  // namespace charcell
