#pragma once

#include "platform/Bitmap.h"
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

// [row][column], row 0 at the top.
using Plane = std::array<std::array<std::int32_t, PlaneSize>, PlaneSize>;

// The charts are 400 x 120 with a one-pixel border; their pictures are drawn at
// the size inside it.
inline constexpr int ChartWidth = 400;
inline constexpr int ChartHeight = 120;
inline constexpr int ChartClientWidth = ChartWidth - 2;
inline constexpr int ChartClientHeight = ChartHeight - 2;
inline constexpr const char* kChart1Title = "投影至X方向的黑點數";
inline constexpr const char* kChart2Title = "投影至Y方向的黑點數";

// The warning of the seven commands that need a picture in the first view.
inline constexpr const char* kMissingPictureWarning = "忘記放圖囉!!";

// A picture view of the window and the display settings commands give it.
struct ImageView {
  Bitmap Picture;
  bool AutoSize = false;  // the view takes the size of its picture
  bool Stretch = false;   // the picture is scaled to fill the view's box
  int Width = 0;          // size of the control
  int Height = 0;
};

// The points of a line chart: point i has x-value i.
struct ChartSeries {
  std::vector<std::int32_t> Values;
  std::vector<std::string> Labels;
  void Clear() {
    Values.clear();
    Labels.clear();
  }
  void Add(std::int32_t value, std::string label) {
    Values.push_back(value);
    Labels.push_back(std::move(label));
  }
};

// The texts of the window's controls that commands read or write. Memo texts
// keep their lines ended by CR LF, as the memo's whole text reads.
struct FormTexts {
  std::string Caption = "Form1";
  std::string Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8;
  std::string Memo1 = "Memo1\r\n";
  std::string Memo2 = "Memo2\r\n";
  std::string Memo3 = "Memo3\r\n";
  std::string Label4;
  int ScrollBar1Position = 0;  // 0 to 255
};

// Everything the commands hand on to one another: planes, counters, flags,
// feature arrays, texts, lists and the pictures of the three views. One per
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

  ImageView Image1{Bitmap(), false, false, 320, 240};
  ImageView Image2{Bitmap(), false, false, 46, 90};
  ImageView Image3{Bitmap(), false, false, 320, 150};

  ChartSeries Series1;  // Chart1: black pixels per column
  ChartSeries Series2;  // Chart2: black pixels per row

  FormTexts Form;

  // The full path last chosen in the open dialog; empty until one is chosen.
  std::string OpenDialogFileName;

  static std::unique_ptr<Workspace> Create() { return std::make_unique<Workspace>(); }
};

}  // namespace charcell
