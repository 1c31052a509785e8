#include "features/FeatureCharts.h"
#include "features/FeatureCommands.h"
#include "platform/Big5.h"
#include "platform/BitmapFile.h"
#include "platform/FileWriter.h"

namespace charcell {
namespace {

void WriteChartPicture(const std::filesystem::path& path, const LineChart& chart) {
  WriteFileAtomically(path, EncodeBitmapFile(PaintLineChart(chart, ChartClientWidth, ChartClientHeight)));
}

}  // namespace

void SaveFeatureFiles(const Workspace& ws, const std::filesystem::path& folder, const std::string& chainCodeText,
                      ChartPictures charts) {
  if (charts == ChartPictures::Draw) {
    WriteChartPicture(folder / "X.bmp", ColumnChart(ws));
    WriteChartPicture(folder / "Y.bmp", RowChart(ws));
  }
  ws.ColumnCountList.SaveToFile(folder / "X.txt");
  ws.RowCountList.SaveToFile(folder / "Y.txt");
  // The text as it stands, typing included, with nothing added.
  WriteFileAtomically(folder / "chaincode.txt", ToBig5(chainCodeText));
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
