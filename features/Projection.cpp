#include "features/BlackCounts.h"
#include "features/CellPicture.h"
#include "features/CommaText.h"
#include "features/FeatureCommands.h"

#include <string>

namespace charcell {
namespace {

constexpr int kCentreColumn = CellWidth / 2;
constexpr int kCentreRow = CellHeight / 2;

}  // namespace

ProjectionRun MeasureProjections(Workspace& ws, ThirdView view, FeatureTexts texts) {
  const PictureCheck check = CheckFirstView(ws);

  ws.ColumnCountList.Clear();
  ws.RowCountList.Clear();
  ws.CentreColumnList.Clear();
  ws.CentreRowList.Clear();
  ws.AreaList.Clear();
  ws.ColumnCountText.clear();
  ws.RowCountText.clear();

  // Every later step reads the copy, never the work plane.
  ws.CellCopy = CellOf(ws.WorkPlane);
  const BlackCounts counts = CountBlackPixels(ws.CellCopy);
  ws.ColumnCounts = counts.columns;
  ws.RowCounts = counts.rows;

  const Measurements measurements{counts.columns, counts.rows, counts.columns[kCentreColumn], counts.rows[kCentreRow],
                                  counts.area};
  if (texts == FeatureTexts::Fill) {
    for (int x = 0; x < CellWidth; ++x) ws.ColumnCountList.Add(std::to_string(ws.ColumnCounts[x]));
    ws.ColumnCountText = CommaText(ws.ColumnCounts);
    for (int y = 0; y < CellHeight; ++y) ws.RowCountList.Add(std::to_string(ws.RowCounts[y]));
    ws.RowCountText = CommaText(ws.RowCounts);
    ws.CentreColumnList.Add(std::to_string(measurements.centreColumn));
    ws.CentreRowList.Add(std::to_string(measurements.centreRow));
    ws.AreaList.Add("面積" + std::to_string(measurements.area));
  }

  if (view == ThirdView::Draw) ws.Image3 = DrawCellOnCopy(ws.Image2, ws.CellCopy);
  return {check, measurements};
}

}  // namespace charcell
