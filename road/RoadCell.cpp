#include "road/RoadCell.h"

#include "imaging/GreyLevel.h"
#include "road/RoadWords.h"

namespace charcell {

CellLevels RoadCell(const Workspace& ws, std::span<const PictureStep> road) {
  CellLevels cell;
  cell.fill(255);
  if (RoadEndsBinarised(road)) {
    for (int y = 0; y < CellHeight; ++y)
      for (int x = 0; x < CellWidth; ++x) cell[y * CellWidth + x] = static_cast<std::uint8_t>(ws.WorkPlane[y][x]);
    return cell;
  }
  const Bitmap& picture = ws.Image2;
  const int height = std::min(picture.Height(), CellHeight);
  const int width = std::min(picture.Width(), CellWidth);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = picture.ScanLine(y);
    for (int x = 0; x < width; ++x)
      cell[y * CellWidth + x] = static_cast<std::uint8_t>(GreyLevel(row[3 * x], row[3 * x + 1], row[3 * x + 2]));
  }
  return cell;
}

}  // namespace charcell
