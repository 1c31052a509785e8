/*
 * Looks for two fixed words anywhere in the arguments, even as another option's value.
 */
#include "cli/DrawsCharts.h"

#include <algorithm>

namespace charcell {

bool DrawsCharts(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "save-features") != args.end() ||
         std::find(args.begin(), args.end(), "--charts") != args.end();
}

}  // namespace charcell
