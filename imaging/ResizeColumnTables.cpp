/*
 * Works out which source bytes and fractions each value of a destination row takes, and caches the
 * result by widths and channel count. ColumnsOf computes the plain columns; for vector lanes
 * WindowFrom cuts them into runs that fit one load, and the group builders turn those into byte
 * picks relative to a base. TableOf pairs the data with the row kernel that reads it, so callers
 * just call interpolateRow.
 */
#include "imaging/ResizeColumnTables.h"

#include "imaging/ProcessorExtensions.h"
#include "imaging/ResizeBilinearKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace charcell {

namespace {

using kernels::ColumnTable;
using kernels::ValueColumns;

// A stream of samples of ever new widths (a container's, say) keeps at most
// this many tables, a few kilobytes each, before starting afresh.
constexpr std::size_t kMostTables = 256;

// Enlarging 2 pixels of three bytes to 4 gives a scale of 2: column 3 lies at 1.5, in the last
// source column, so here and right are both 3, 4, 5 with fx 0.5.
ValueColumns ColumnsOf(int sourceWidth, int destinationWidth, int channels) {
  const double xScale = static_cast<double>(destinationWidth) / sourceWidth;
  const auto values = static_cast<std::size_t>(channels) * static_cast<std::size_t>(destinationWidth);
  ValueColumns columns;
  columns.here.reserve(values);
  columns.right.reserve(values);
  columns.fx.reserve(values);
  for (int x = 0; x < destinationWidth; ++x) {
    const double sx = kernels::SourceCoordinate(x, xScale);
    const int ix = static_cast<int>(std::floor(sx));
    const bool lastColumn = ix == sourceWidth - 1;
    for (int k = 0; k < channels; ++k) {
      columns.here.push_back(channels * ix + k);
      columns.right.push_back((lastColumn ? channels * ix : channels * ix + channels) + k);
      columns.fx.push_back(sx - ix);
    }
  }
  return columns;
}

void InterpolateRowPlain(const ColumnTable& table, const std::uint8_t* row, const std::uint8_t* below, double fy,
                         std::uint8_t* out) {
  kernels::InterpolateValues(table.columns, row, below, fy, 0, static_cast<int>(table.columns.here.size()), out);
}

#ifdef CHARCELL_X86_KERNELS
// The values from `first` on whose bytes one window of `size` bytes holds, at
// most `most` of them: the least offset they read and how many they are.
struct Window {
  int lowest;
  int count;
};

// Grows the run while the span of its offsets fits in size bytes. With one channel, 40 pixels
// shrunk to 4 read offsets 0 and 1, 10 and 11, 20 and 21: a 16-byte window takes two values, as 21
// - 0 is too far. The first value is taken untested, so the count is at least 1 and the callers'
// loops advance.
Window WindowFrom(const ValueColumns& columns, int first, int size, int most) {
  const int total = static_cast<int>(columns.here.size());
  int lowest = columns.here[first];
  int highest = columns.right[first];
  int count = 1;
  for (; count < most && first + count < total; ++count) {
    const auto i = static_cast<std::size_t>(first + count);
    const int low = std::min(lowest, columns.here[i]);
    const int high = std::max(highest, columns.right[i]);
    if (high - low >= size) break;
    lowest = low;
    highest = high;
  }
  return {lowest, count};
}

// Each half's window ends within the row: rows of at least sixteen bytes.
std::vector<kernels::Avx2Group> Avx2GroupsOf(const ValueColumns& columns, int rowBytes) {
  const int total = static_cast<int>(columns.here.size());
  std::vector<kernels::Avx2Group> groups;
  for (int first = 0; first < total;) {
    kernels::Avx2Group group{};
    // A pick with its high bit set makes the byte shuffle write 0, so unused lanes and the upper
    // three bytes of each used lane come out zero.
    std::memset(group.here, 0x80, sizeof group.here);
    std::memset(group.right, 0x80, sizeof group.right);
    group.first = first;
    for (int half = 0; half < 2; ++half) {
      // A second half without values borrows the first half's base, so its load still stays inside
      // the row.
      group.base[half] = group.base[0];
      if (first >= total) continue;
      const Window window = WindowFrom(columns, first, 16, 4);
      // In a row of 30 bytes, a window from offset 20 moves back to 14; its picks grow by 6 and
      // stay below 16.
      const int base = std::min(window.lowest, rowBytes - 16);
      group.base[half] = base;
      for (int j = 0; j < window.count; ++j) {
        const auto i = static_cast<std::size_t>(first + j);
        const int lane = 4 * half + j;
        group.here[4 * lane] = static_cast<std::uint8_t>(columns.here[i] - base);
        group.right[4 * lane] = static_cast<std::uint8_t>(columns.right[i] - base);
        group.fx[lane] = static_cast<float>(columns.fx[i]);
        // If the halves hold two and four values, order reads 0, 1, 4, 5, 6, 7, closing the gap of
        // the unused lanes.
        group.order[group.count++] = lane;
      }
      first += window.count;
    }
    groups.push_back(group);
  }
  return groups;
}

std::vector<kernels::VbmiGroup> VbmiGroupsOf(const ValueColumns& columns, int rowBytes) {
  const int total = static_cast<int>(columns.here.size());
  std::vector<kernels::VbmiGroup> groups;
  for (int first = 0; first < total;) {
    const Window window = WindowFrom(columns, first, 64, 16);
    kernels::VbmiGroup group{};
    // Within the row where it is long enough: a masked load whose masked
    // bytes lie on a page that cannot be read takes hundreds of cycles.
    group.base = std::max(0, std::min(window.lowest, rowBytes - 64));
    const int inside = rowBytes - group.base;
    // A shift by 64 would be undefined, hence the separate full mask. A row of 30 bytes has base 0
    // and the lowest 30 bits set.
    group.window = inside >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << inside) - 1;
    group.first = first;
    group.count = window.count;
    for (int j = 0; j < window.count; ++j) {
      const auto i = static_cast<std::size_t>(first + j);
      group.here[j] = static_cast<std::uint8_t>(columns.here[i] - group.base);
      group.right[j] = static_cast<std::uint8_t>(columns.right[i] - group.base);
      group.fx[j] = static_cast<float>(columns.fx[i]);
    }
    groups.push_back(group);
    first += window.count;
  }
  return groups;
}
#endif

std::unique_ptr<ColumnTable> TableOf(int sourceWidth, int channels, int destinationWidth, ResizeLanes lanes) {
  auto table = std::make_unique<ColumnTable>();
  table->columns = ColumnsOf(sourceWidth, destinationWidth, channels);
  // Stays in force for AVX2 when a row is shorter than 16 bytes, such as 5 pixels of three bytes;
  // VBMI's window mask covers short rows.
  table->interpolateRow = InterpolateRowPlain;
#ifdef CHARCELL_X86_KERNELS
  const int rowBytes = channels * sourceWidth;
  if (lanes == ResizeLanes::Avx512Vbmi) {
    table->vbmi = VbmiGroupsOf(table->columns, rowBytes);
    table->interpolateRow = kernels::InterpolateRowVbmi;
  } else if (lanes == ResizeLanes::Avx2 && rowBytes >= 16) {
    table->avx2 = Avx2GroupsOf(table->columns, rowBytes);
    table->interpolateRow = kernels::InterpolateRowAvx2;
  }
#else
  static_cast<void>(lanes);
#endif
  return table;
}

}  // namespace

std::vector<ResizeLanes> ResizeLanesHere() {
  std::vector<ResizeLanes> here{ResizeLanes::Plain};
#ifdef CHARCELL_X86_KERNELS
  if (kernels::HaveAvx2()) here.push_back(ResizeLanes::Avx2);
  if (kernels::HaveAvx512Vbmi()) here.push_back(ResizeLanes::Avx512Vbmi);
#endif
  return here;
}

// Relies on ResizeLanesHere listing the widest lanes last.
ResizeLanes ResizeLanesFor(VectorLanes lanes) {
  return lanes == VectorLanes::Plain ? ResizeLanes::Plain : ResizeLanesHere().back();
}

const char* NameOf(ResizeLanes lanes) {
  switch (lanes) {
    case ResizeLanes::Plain:
      return "plain";
    case ResizeLanes::Avx2:
      return "AVX2";
    case ResizeLanes::Avx512Vbmi:
      return "AVX-512 VBMI";
  }
  return "";
}

// Refusing absent lanes here keeps For from handing out a kernel whose instructions the processor
// lacks.
ResizeColumnTables::ResizeColumnTables(ResizeLanes lanes) : lanes_(lanes) {
  const std::vector<ResizeLanes> here = ResizeLanesHere();
  if (std::find(here.begin(), here.end(), lanes) == here.end())
    throw std::invalid_argument(std::string("ResizeColumnTables: no ") + NameOf(lanes) + " lanes here");
}

ResizeColumnTables::~ResizeColumnTables() = default;

// The lanes are fixed for the object, so the key leaves them out. The reference stays good while
// other tables are added, until a new key arrives with kMostTables held and clears them all.
const ColumnTable& ResizeColumnTables::For(int sourceWidth, int channels, int destinationWidth) {
  const std::array<int, 3> key{sourceWidth, channels, destinationWidth};
  if (const auto found = tables_.find(key); found != tables_.end()) return *found->second;
  if (tables_.size() >= kMostTables) tables_.clear();
  return *tables_.emplace(key, TableOf(sourceWidth, channels, destinationWidth, lanes_)).first->second;
}

// The workspace owns the tables, made on first use and shared by its later calls.
ResizeColumnTables& ResizeColumnTablesOf(Workspace& ws) {
  std::unique_ptr<KeptTables>& kept = ws.ResizeTables.tables;
  if (!kept) kept = std::make_unique<ResizeColumnTables>();
  // Only this function fills the slot.
  return static_cast<ResizeColumnTables&>(*kept);
}

}  // namespace charcell
