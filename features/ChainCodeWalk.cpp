/*
 * Finds a start pixel in the cell and follows black neighbours from it, recording codes and marks
 * as it goes.
 */
#include "features/ChainCodeWalk.h"

namespace charcell {
namespace {

// Both tables share the code as index: code 3 is one row down and one column right.
constexpr int kRowStep[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr int kColumnStep[8] = {0, 1, 1, 1, 0, -1, -1, -1};

bool InCell(int y, int x) { return y >= 0 && y < CellHeight && x >= 0 && x < CellWidth; }

// Start positions lie one pixel inside the cell, so all eight neighbours exist.
bool HasBlackNeighbour(const CellGrid& cell, int y, int x) {
  for (int code = 0; code < 8; ++code)
    if (cell[y + kRowStep[code]][x + kColumnStep[code]] == 0) return true;
  return false;
}

// Each step marks the pixel it leaves, so the walk cannot return there and must end. The last
// pixel stays unmarked: going from (1,1) to a dead end at (1,2) records code 2 and marks only
// (1,1).
void Walk(const CellGrid& cell, int y, int x, ChainCodeWalk& walk) {
  int firstCode = 0;
  for (;;) {
    int taken = -1;
    for (int i = 0; i < 8 && taken < 0; ++i) {
      const int code = (firstCode + i) % 8;
      const int ny = y + kRowStep[code];
      const int nx = x + kColumnStep[code];
      if (InCell(ny, nx) && cell[ny][nx] == 0 && walk.marks[ny][nx] == kNotVisited) taken = code;
    }
    if (taken < 0) return;
    walk.codes.push_back(taken);
    walk.marks[y][x] = kVisited;
    y += kRowStep[taken];
    x += kColumnStep[taken];
    // After code 5, for example, the order is 4, 5, 6, 7, 0, 1, 2, 3.
    firstCode = taken < 4 ? 0 : 4;
  }
}

}  // namespace

ChainCodeWalk WalkChainCode(const CellGrid& cell) {
  ChainCodeWalk walk;
  for (auto& row : walk.marks) row.fill(kNotVisited);
  for (int y0 = 1; y0 <= CellHeight - 2; ++y0) {
    for (int x0 = 1; x0 <= CellWidth - 2; ++x0) {
      if (cell[y0][x0] != 0) continue;
      walk.marks[y0][x0] = kVisited;
      if (!HasBlackNeighbour(cell, y0, x0)) continue;
      Walk(cell, y0, x0, walk);
      return walk;
    }
  }
  return walk;
}

}  // namespace charcell
