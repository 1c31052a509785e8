#include "features/BlackCounts.h"
#include "features/CellPicture.h"
#include "features/CommaText.h"
#include "features/FeatureCommands.h"
#include "workspace/MissingPicture.h"

#include <string>

namespace charcell {
namespace {

constexpr int kCentreColumn = CellWidth / 2;
constexpr int kCentreRow = CellHeight / 2;

}  // namespace

void ProjectionFeatures(Workspace& ws, Ui& ui) {
  WarnIfNoPicture(ws, ui);

  ws.Series1.Clear();
  ws.Series2.Clear();
  ws.ColumnCountList.Clear();
  ws.RowCountList.Clear();
  ws.CentreColumnList.Clear();
  ws.CentreRowList.Clear();
  ws.AreaList.Clear();
  ws.ColumnCountText.clear();
  ws.RowCountText.clear();
  ws.Form.Memo1.clear();
  ws.Form.Memo2.clear();

  // Every later step reads the copy, never the work plane.
  ws.CellCopy = CellOf(ws.WorkPlane);
  const BlackCounts counts = CountBlackPixels(ws.CellCopy);
  ws.ColumnCounts = counts.columns;
  ws.RowCounts = counts.rows;

  for (int x = 0; x < CellWidth; ++x) {
    ws.Series1.Add(ws.ColumnCounts[x], std::to_string(x));
    ws.ColumnCountList.Add(std::to_string(ws.ColumnCounts[x]));
  }
  ws.ColumnCountText = CommaText(ws.ColumnCounts);
  for (int y = 0; y < CellHeight; ++y) {
    ws.Series2.Add(ws.RowCounts[y], std::to_string(y));
    ws.RowCountList.Add(std::to_string(ws.RowCounts[y]));
  }
  ws.RowCountText = CommaText(ws.RowCounts);

  // The lists take the lines from the boxes, as the user sees them.
  ws.Form.Edit2 = std::to_string(ws.ColumnCounts[kCentreColumn]);
  ws.CentreColumnList.Add(ws.Form.Edit2);
  ws.Form.Edit3 = std::to_string(ws.RowCounts[kCentreRow]);
  ws.CentreRowList.Add(ws.Form.Edit3);
  ws.Form.Edit4 = std::to_string(counts.area);
  ws.AreaList.Add("面積" + ws.Form.Edit4);

  ws.Form.Memo1 = ws.ColumnCountText + " ";
  ws.Form.Memo2 = ws.RowCountText + " ";

  ws.Image3.Picture = DrawCellOnCopy(ws.Image2.Picture, ws.CellCopy);
}

}  // namespace charcell
