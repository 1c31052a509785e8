#pragma once

#include <string>

namespace charcell {

// The window caption after a normalisation: the time the resampling took, in
// the shortest form of up to 15 significant digits.
std::string NormalisationCaption(double elapsedMs);

}  // namespace charcell
