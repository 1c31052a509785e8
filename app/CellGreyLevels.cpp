#include "app/CellGreyLevels.h"

#include "imaging/GreyLevel.h"

namespace charcell {

GreyLevelCounts CellGreyLevels(const Workspace& ws) {
  GreyLevelCounts counts{};
  for (int y = 0; y < CellHeight; ++y)
    for (int x = 0; x < CellWidth; ++x)
      ++counts[static_cast<std::size_t>(GreyLevel(ws.BluePlane[y][x], ws.GreenPlane[y][x], ws.RedPlane[y][x]))];
  return counts;
}

}  // namespace charcell
