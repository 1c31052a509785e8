#pragma once

#include "workspace/MissingPicture.h"
#include "workspace/Workspace.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace charcell {

// The black pixels (value 0) of the cell of WorkPlane, as the projection
// features count them.
struct Measurements {
  std::array<std::int32_t, CellWidth> columns{};
  std::array<std::int32_t, CellHeight> rows{};
  std::int32_t centreColumn = 0;  // on column 23
  std::int32_t centreRow = 0;     // on row 45
  std::int32_t area = 0;

  friend bool operator==(const Measurements&, const Measurements&) = default;
};

// Whether a feature command draws its result for the third view; a road
// whose views nobody shows skips the drawing, and Image3 stays as it was.
enum class ThirdView { Draw, Skip };

// Whether a feature command refills the workspace's texts and lists, which
// the window shows and the feature files hold; a road whose texts nobody
// shows or writes (a batch without feature files) skips them, and they stay
// empty.
enum class FeatureTexts { Fill, Skip };

// "產生特徵": copies the cell of WorkPlane to CellCopy, counts its black
// pixels into ColumnCounts and RowCounts, refills the two text accumulators
// and the five string lists, and draws the cell onto a copy of the second
// view's picture for the third view.
struct ProjectionRun {
  PictureCheck check;
  Measurements measurements;
};
ProjectionRun MeasureProjections(Workspace& ws, ThirdView view = ThirdView::Draw,
                                 FeatureTexts texts = FeatureTexts::Fill);

// "編碼": walks one path over the black pixels of the cell of WorkPlane and
// returns its direction codes (also kept in ChainCodes and, as text, in
// ChainCodeText); the third view shows the pixels the walk visited. Needs no
// picture, so it gives no warning.
std::vector<std::int32_t> EncodeChainCode(Workspace& ws, ThirdView view = ThirdView::Draw,
                                          FeatureTexts texts = FeatureTexts::Fill);

// What the chain-code file holds after a walk when nobody has typed over it:
// the codes, each followed by ",", and one blank, as the window shows them.
inline std::string ChainCodeFileText(const Workspace& ws) { return ws.ChainCodeText + " "; }

// "儲存特徵參數": the eight files, in their order, into the folder (the current
// directory when empty): the two chart pictures (only when asked), the five
// lists and chainCodeText, which is what the front end shows as the chain
// code (the user may have typed it). Each file is written whole or not at
// all; a failure stops the run there, and the files before it stay written.
// Drawing the charts needs a QGuiApplication.
enum class ChartPictures { Draw, Skip };
void SaveFeatureFiles(const Workspace& ws, const std::filesystem::path& folder, const std::string& chainCodeText,
                      ChartPictures charts = ChartPictures::Draw);

// The names of the files SaveFeatureFiles writes, in the order it writes them.
std::vector<std::string> FeatureFileNames(ChartPictures charts);

}  // namespace charcell
