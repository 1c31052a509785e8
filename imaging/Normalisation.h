#pragma once

#include <string>

namespace charcell {

// How the window reports a normalisation in its title: the time the
// resampling took, in the shortest form of up to 15 significant digits.
std::string NormalisationTimeText(double elapsedMs);

}  // namespace charcell
