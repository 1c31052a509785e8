#include "imaging/CellGreyLevels.h"

#include "imaging/GreyLevel.h"
#include "imaging/Otsu.h"

#include <cstdint>

namespace charcell {

Bitmap CellGreyPicture(const Workspace& ws) {
  Bitmap cell(CellWidth, CellHeight);
  for (int y = 0; y < CellHeight; ++y) {
    std::uint8_t* pixel = cell.ScanLine(y);
    for (int x = 0; x < CellWidth; ++x, pixel += 3) {
      const auto grey =
          static_cast<std::uint8_t>(GreyLevel(ws.BluePlane[y][x], ws.GreenPlane[y][x], ws.RedPlane[y][x]));
      pixel[0] = grey;
      pixel[1] = grey;
      pixel[2] = grey;
    }
  }
  return cell;
}

GreyLevelCounts CellGreyLevels(const Workspace& ws) {
  GreyLevelCounts counts{};
  const Bitmap cell = CellGreyPicture(ws);
  for (int y = 0; y < CellHeight; ++y) {
    const std::uint8_t* pixel = cell.ScanLine(y);
    for (int x = 0; x < CellWidth; ++x, pixel += 3) ++counts[pixel[0]];
  }
  return counts;
}

// The search weighs a picture's first byte, which in a grey picture is its level.
int CellOtsuThreshold(const Workspace& ws) { return OtsuThreshold(CellGreyPicture(ws)); }

}  // namespace charcell
