#include "imaging/Thinning.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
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
static_assert((kNorthWest | kNorth | kNorthEast | kEast | kSouthEast | kSouth | kSouthWest | kWest) == 0xFFu,
              "the eight neighbours make one byte, the index of the deletion table");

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

// Lists the columns of the row at `own` that the sub-pass deletes, deciding on
// the black map of that row and the rows above and below it.
void DecideRow(const std::array<bool, 256>& deletable, const std::uint8_t* own, std::size_t stride,
               int width, std::vector<int>& deletions) {
  const std::uint8_t* above = own - stride;
  const std::uint8_t* below = own + stride;
  const auto test = [&](int x) {
    const unsigned code = above[x - 1] | above[x] << 1 | above[x + 1] << 2 | own[x + 1] << 3 |
                          below[x + 1] << 4 | below[x] << 5 | below[x - 1] << 6 | own[x - 1] << 7;
    if (deletable[code]) deletions.push_back(x);
  };
  // The map holds 0 or 1 a byte, so eight pixels read as one word have one
  // bit set for each black pixel: white runs cost a word, black pixels are
  // found without looking at each byte.
  int x = 1;
  for (; x + 8 <= width - 1; x += 8) {
    std::uint64_t word;
    std::memcpy(&word, own + x, sizeof word);
    for (; word != 0; word &= word - 1) {
      const int bit = std::countr_zero(word);
      test(x + (std::endian::native == std::endian::little ? bit / 8 : 7 - bit / 8));
    }
  }
  for (; x < width - 1; ++x) {
    if (own[x] != 0) test(x);
  }
}

// What a run of the thinning keeps besides the picture: one byte a pixel for
// the black map, a number a row and two rows of deletions, however many of the
// pixels are black.
class Thinning {
 public:
  explicit Thinning(Bitmap& picture)
      : picture_(picture),
        width_(picture.Width()),
        height_(picture.Height()),
        stride_(static_cast<std::size_t>(width_)),
        black_(stride_ * static_cast<std::size_t>(height_)),
        lastChange_(static_cast<std::size_t>(height_), -1) {
    const Bitmap& source = picture;
    for (int y = 0; y < height_; ++y) {
      const std::uint8_t* pixel = source.ScanLine(y);
      std::uint8_t* flags = Row(y);
      for (int x = 0; x < width_; ++x, pixel += 3) flags[x] = pixel[0] == 0 ? 1 : 0;
    }
    previousRow_.reserve(stride_);
    thisRow_.reserve(stride_);
  }

  // Sub-pass `number` counts from 0 over all passes; its kind is number % 4.
  // A row's deletions reach the map only once the row below it has been
  // decided, the last row to read it, so every test sees the picture as it
  // stood when the sub-pass began. Returns whether it deleted anything.
  bool RunSubPass(int number) {
    const auto& deletable = kDeletable[number % kSubPasses];
    bool deleted = false;
    previousRow_.clear();
    for (int y = 1; y < height_ - 1; ++y) {
      thisRow_.clear();
      if (!Settled(y, number)) DecideRow(deletable, Row(y), stride_, width_, thisRow_);
      Delete(y - 1, previousRow_, number);
      deleted = deleted || !thisRow_.empty();
      std::swap(previousRow_, thisRow_);
    }
    Delete(height_ - 2, previousRow_, number);
    return deleted;
  }

 private:
  std::uint8_t* Row(int y) { return &black_[static_cast<std::size_t>(y) * stride_]; }

  // Whether the rows a test of row y reads are as they were when the previous
  // sub-pass of the same kind began: that one's decisions then stand, and they
  // deleted nothing in row y, or it would have changed since.
  bool Settled(int y, int number) const {
    const int since = number - kSubPasses;
    return since >= 0 && lastChange_[y - 1] < since && lastChange_[y] < since && lastChange_[y + 1] < since;
  }

  void Delete(int y, const std::vector<int>& columns, int number) {
    // Asking for a writable row parts the picture from copies sharing its
    // pixels; a picture thinning leaves as it is stays shared.
    if (columns.empty()) return;
    lastChange_[static_cast<std::size_t>(y)] = number;
    std::uint8_t* flags = Row(y);
    std::uint8_t* row = picture_.ScanLine(y);
    for (const int x : columns) {
      flags[x] = 0;
      std::uint8_t* pixel = row + 3 * static_cast<std::size_t>(x);
      pixel[0] = 255;
      pixel[1] = 255;
      pixel[2] = 255;
    }
  }

  Bitmap& picture_;
  const int width_;
  const int height_;
  const std::size_t stride_;
  std::vector<std::uint8_t> black_;  // 1 for black, as the running sub-pass began
  std::vector<int> lastChange_;      // the sub-pass that last deleted in each row; -1: none
  std::vector<int> previousRow_;     // deletions decided but not yet made
  std::vector<int> thisRow_;
};

}  // namespace

void ThinBitmap(Bitmap& picture) {
  if (picture.Width() < 3 || picture.Height() < 3) return;
  Thinning thinning(picture);
  for (int pass = 0; pass < kPasses; ++pass) {
    bool changed = false;
    for (int subPass = 0; subPass < kSubPasses; ++subPass) {
      changed = thinning.RunSubPass(pass * kSubPasses + subPass) || changed;
    }
    // A pass that deleted nothing leaves the picture as it found it, so every
    // later pass would do the same.
    if (!changed) break;
  }
}

}  // namespace charcell
