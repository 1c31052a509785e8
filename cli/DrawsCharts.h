#pragma once

#include <string>
#include <vector>

namespace charcell {

// Whether a command line draws the chart pictures of the feature files,
// which is the only thing the command line does that needs Qt GUI's
// application object (for the fonts of the chart painter).
bool DrawsCharts(const std::vector<std::string>& args);

}  // namespace charcell
