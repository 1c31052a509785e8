#pragma once

#include "platform/Bitmap.h"
#include "platform/FileBuffer.h"
#include "platform/StringList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace charcell {

inline constexpr int CellWidth = 46;
inline constexpr int CellHeight = 90;
inline constexpr int PlaneSize = 320;

// What a command keeps from one picture to the next to save work, never a
// result: the resampling's column tables (imaging/ResizeColumnTables.h).
struct KeptTables {
  virtual ~KeptTables() = default;
};

// A workspace's kept tables, which a copy of it does not share: it starts
// without them, as a new workspace does, and makes its own.
class KeptTablesSlot {
 public:
  KeptTablesSlot() = default;
  KeptTablesSlot(const KeptTablesSlot&) {}
  KeptTablesSlot(KeptTablesSlot&&) = default;
  KeptTablesSlot& operator=(const KeptTablesSlot&) { return *this; }
  KeptTablesSlot& operator=(KeptTablesSlot&&) = default;
  ~KeptTablesSlot() = default;

  std::unique_ptr<KeptTables> tables;
};

// [row][column], row 0 at the top.
using Plane = std::array<std::array<std::int32_t, PlaneSize>, PlaneSize>;

// Everything the commands hand on to one another: planes, counters, flags,
// feature arrays, text accumulators, string lists and the pictures of the
// three views. How a front end shows them is its own business. One per
// window, or per batch worker; it lives until its owner ends.
struct Workspace {
  Plane BluePlane{};
  Plane GreenPlane{};
  Plane RedPlane{};
  Plane WorkPlane{};
  Plane FilterPlane{};

  std::int32_t PixelValue = 0;
  std::int32_t Threshold = 0;
  std::int32_t ProcessedFlag = 0;   // source of the negative: 0 colour planes, 1 FilterPlane
  std::int32_t SourceSelector = 0;  // canvas of the binarisation: 0 Image1, 1 Image2

  std::array<std::int32_t, CellWidth> ColumnCounts{};
  std::array<std::int32_t, CellHeight> RowCounts{};
  std::array<std::array<std::int32_t, CellWidth>, CellHeight> CellCopy{};
  // Grows with the walk, so that a long chain code is never cut short.
  std::vector<std::int32_t> ChainCodes;

  std::string ColumnCountText;
  std::string RowCountText;
  std::string ChainCodeText;

  StringList ColumnCountList;
  StringList RowCountList;
  StringList CentreColumnList;
  StringList CentreRowList;
  StringList AreaList;

  Bitmap Image1;  // the source picture: as opened, then as normalised
  Bitmap Image2;  // the result of the last picture command
  Bitmap Image3;  // the result picture of the feature extraction

  // Where the road reads a picture file's bytes, kept for the next file.
  FileBuffer FileBytes;
  KeptTablesSlot ResizeTables;

  static std::unique_ptr<Workspace> Create() { return std::make_unique<Workspace>(); }

  // Workspaces live on large pages where the system offers them: the planes
  // alone take five hundred small pages, and faulting each one in costs a
  // short run more than measuring its picture.
  static void* operator new(std::size_t size);
  static void operator delete(void* memory);
};

}  // namespace charcell
