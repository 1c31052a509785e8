#include "features/FeatureCommands.h"
#include "platform/Big5.h"
#include "platform/BitmapFile.h"
#include "platform/ChartPicture.h"
#include "platform/FileWriter.h"

namespace charcell {
namespace {

void WriteChartPicture(const std::filesystem::path& path, const char* title, bool multiLineLeftLabels,
                       const ChartSeries& series) {
  const Bitmap picture = DrawChart(title, multiLineLeftLabels, series, ChartClientWidth, ChartClientHeight);
  WriteFileAtomically(path, EncodeBitmapFile(picture));
}

}  // namespace

// Each file is written whole or not at all; a failure stops the run there, so
// the files before it stay written and the ones after it are left alone.
void SaveFeatureFiles(const Workspace& ws, const std::filesystem::path& folder,
                      ChartPictures charts) {
  if (charts == ChartPictures::Draw) {
    WriteChartPicture(folder / "X.bmp", kChart1Title, true, ws.Series1);
    WriteChartPicture(folder / "Y.bmp", kChart2Title, false, ws.Series2);
  }
  ws.ColumnCountList.SaveToFile(folder / "X.txt");
  ws.RowCountList.SaveToFile(folder / "Y.txt");
  // The memo's whole text as it stands, typing included, with nothing added.
  WriteFileAtomically(folder / "chaincode.txt", ToBig5(ws.Form.Memo3));
  ws.CentreColumnList.SaveToFile(folder / "Hor.txt");
  ws.CentreRowList.SaveToFile(folder / "Ver.txt");
  ws.AreaList.SaveToFile(folder / "area.txt");
}

std::vector<std::string> FeatureFileNames(ChartPictures charts) {
  std::vector<std::string> names;
  if (charts == ChartPictures::Draw) names = {"X.bmp", "Y.bmp"};
  for (const char* name : {"X.txt", "Y.txt", "chaincode.txt", "Hor.txt", "Ver.txt", "area.txt"}) names.push_back(name);
  return names;
}

}  // namespace charcell
