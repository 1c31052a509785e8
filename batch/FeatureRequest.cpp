#include "batch/FeatureRequest.h"

#include <stdexcept>

namespace charcell {

std::string FeatureKindChoices() {
  std::string choices;
  for (const FeatureKind& kind : FeatureKinds()) choices += (choices.empty() ? "" : "|") + std::string(kind.name);
  return choices;
}

std::string NormalisationChoices() {
  std::string choices;
  for (const SquareNormalisationName& named : SquareNormalisationNames())
    choices += (choices.empty() ? "" : "|") + std::string(named.name);
  return choices;
}

GradientRequest SquareRequestOf(std::string_view normalise, int size) {
  const std::optional<SquareNormalisation> normalisation = SquareNormalisationNamed(normalise);
  if (!normalisation)
    throw std::invalid_argument("unknown normalisation \"" + std::string(normalise) + "\": " + NormalisationChoices());
  if (size < kSmallestSquare || size > kLargestSquare)
    throw std::invalid_argument("the square's size must be " + std::to_string(kSmallestSquare) + " to " +
                                std::to_string(kLargestSquare) + ", not " + std::to_string(size));
  return GradientRequest{*normalisation, size};
}

FeatureRequest FeatureRequestOf(std::string_view kind, std::string_view normalise, int size) {
  const FeatureKind* found = FeatureKindNamed(kind);
  if (!found) throw std::invalid_argument("unknown features \"" + std::string(kind) + "\": " + FeatureKindChoices());
  const GradientRequest square = SquareRequestOf(normalise, size);
  FeatureRequest request{found, std::nullopt};
  if (found->ReadsGradient()) request.gradient = square;
  return request;
}

}  // namespace charcell
