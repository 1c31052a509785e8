#pragma once

#include "platform/Bitmap.h"
#include "workspace/Workspace.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

namespace charcell::testing {

using Position = std::pair<int, int>;  // (row, column)

// A workspace whose whole work plane is white, as the binarisation leaves it.
inline std::unique_ptr<Workspace> WhiteWorkspace() {
  auto ws = Workspace::Create();
  for (auto& row : ws->WorkPlane) row.fill(255);
  return ws;
}

inline void PaintBlack(Workspace& ws, std::initializer_list<Position> pixels) {
  for (const auto& [y, x] : pixels) ws.WorkPlane[y][x] = 0;
}

// A black square of side three whose top-left pixel is (top, left).
inline void PaintSquare(Workspace& ws, int top, int left) {
  for (int y = top; y < top + 3; ++y)
    for (int x = left; x < left + 3; ++x) ws.WorkPlane[y][x] = 0;
}

// A picture of one grey level, unlike both black and white.
inline Bitmap GreyPicture(int width, int height, std::uint8_t level = 77) {
  Bitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* line = picture.ScanLine(y);
    for (int i = 0; i < 3 * width; ++i) line[i] = level;
  }
  return picture;
}

// The three bytes of a pixel when they agree, -1 when they do not.
inline int GreyAt(const Bitmap& picture, int x, int y) {
  const std::uint8_t* p = picture.ScanLine(y) + 3 * x;
  return p[0] == p[1] && p[1] == p[2] ? p[0] : -1;
}

}  // namespace charcell::testing
