#include "imaging/Thinning.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace charcell {

namespace {

constexpr int kPasses = 15;
constexpr int kSubPasses = 4;

// Bits of an eight-neighbourhood code, 1 for a black neighbour, in the
// circular order in which transitions are counted.
constexpr unsigned kNorthWest = 1u << 0;
constexpr unsigned kNorth = 1u << 1;
constexpr unsigned kNorthEast = 1u << 2;
constexpr unsigned kEast = 1u << 3;
constexpr unsigned kSouthEast = 1u << 4;
constexpr unsigned kSouth = 1u << 5;
constexpr unsigned kSouthWest = 1u << 6;
constexpr unsigned kWest = 1u << 7;

// Whether a black pixel with these neighbours goes in the given sub-pass
// (0 to 3): two to six black neighbours, exactly one white-to-black step
// around the circle, and the sub-pass's corner pair of direct neighbours not
// closing off the pixel.
constexpr bool Deletable(int subPass, unsigned code) {
  int black = 0;
  int transitions = 0;
  for (int k = 0; k < 8; ++k) {
    const bool here = ((code >> k) & 1u) != 0;
    const bool next = ((code >> ((k + 1) % 8)) & 1u) != 0;
    black += here ? 1 : 0;
    transitions += (!here && next) ? 1 : 0;
  }
  if (black < 2 || black > 6 || transitions != 1) return false;
  const bool n = (code & kNorth) != 0;
  const bool e = (code & kEast) != 0;
  const bool s = (code & kSouth) != 0;
  const bool w = (code & kWest) != 0;
  switch (subPass) {
    case 0: return !(n && w && s) && !(n && w && e);
    case 1: return !(n && e && s) && !(n && e && w);
    case 2: return !(n && w && s) && !(s && w && e);
    default: return !(n && e && s) && !(s && e && w);
  }
}

using DeletionTable = std::array<std::array<bool, 256>, kSubPasses>;

constexpr DeletionTable kDeletable = [] {
  DeletionTable table{};
  for (int subPass = 0; subPass < kSubPasses; ++subPass) {
    for (unsigned code = 0; code < 256; ++code) table[subPass][code] = Deletable(subPass, code);
  }
  return table;
}();

static_assert(!kDeletable[0][0], "an isolated pixel stays");
static_assert(!kDeletable[0][kEast], "the end of a line stays");
static_assert(kDeletable[0][kEast | kSouthEast | kSouth], "the corner of a block goes");
constexpr unsigned kUnderThickEdge = kWest | kNorthWest | kNorth | kNorthEast | kEast;
static_assert(!kDeletable[0][kUnderThickEdge] && kDeletable[2][kUnderThickEdge],
              "the lower layer of a thick edge goes only in a sub-pass that looks south");

}  // namespace

void ThinBitmap(Bitmap& picture) {
  const int width = picture.Width();
  const int height = picture.Height();
  if (width < 3 || height < 3) return;

  // One byte per pixel, 1 for black. Deletions of a sub-pass are collected and
  // applied only once it has ended, so that every test reads the picture as it
  // stood when the sub-pass began.
  const auto stride = static_cast<std::size_t>(width);
  std::vector<std::uint8_t> black(stride * static_cast<std::size_t>(height));
  std::vector<std::size_t> candidates;  // black pixels off the outer frame
  const Bitmap& source = picture;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* pixel = source.ScanLine(y);
    for (int x = 0; x < width; ++x, pixel += 3) {
      const std::size_t at = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x);
      black[at] = pixel[0] == 0 ? 1 : 0;
      if (black[at] != 0 && y > 0 && y < height - 1 && x > 0 && x < width - 1) candidates.push_back(at);
    }
  }

  std::vector<std::size_t> deleted;
  deleted.reserve(candidates.size());
  for (int pass = 0; pass < kPasses; ++pass) {
    bool changed = false;
    for (int subPass = 0; subPass < kSubPasses; ++subPass) {
      const auto& deletable = kDeletable[subPass];
      deleted.clear();
      std::size_t kept = 0;
      for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::size_t at = candidates[i];
        const std::uint8_t* above = &black[at - stride];
        const std::uint8_t* own = &black[at];
        const std::uint8_t* below = &black[at + stride];
        const unsigned code = above[-1] | above[0] << 1 | above[1] << 2 | own[1] << 3 |
                              below[1] << 4 | below[0] << 5 | below[-1] << 6 | own[-1] << 7;
        if (deletable[code]) {
          deleted.push_back(at);
        } else {
          candidates[kept++] = at;
        }
      }
      candidates.resize(kept);
      for (const std::size_t at : deleted) {
        black[at] = 0;
        std::uint8_t* pixel = picture.ScanLine(static_cast<int>(at / stride)) + 3 * (at % stride);
        pixel[0] = 255;
        pixel[1] = 255;
        pixel[2] = 255;
      }
      changed = changed || !deleted.empty();
    }
    // A pass that deleted nothing leaves the picture as it found it, so every
    // later pass would do the same.
    if (!changed) break;
  }
}

}  // namespace charcell
