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

// One feature file: its name, whether it is a chart picture, and how it is
// written, in the order the files are written.
struct FeatureFile {
  const char* name;
  bool chart;
  void (*write)(const Workspace& ws, const std::filesystem::path& path, const std::string& chainCodeText);
};

const FeatureFile kFeatureFiles[] = {
    {"X.bmp", true, [](const Workspace& ws, const auto& path, const auto&) { WriteChartPicture(path, ColumnChart(ws)); }},
    {"Y.bmp", true, [](const Workspace& ws, const auto& path, const auto&) { WriteChartPicture(path, RowChart(ws)); }},
    {"X.txt", false, [](const Workspace& ws, const auto& path, const auto&) { ws.ColumnCountList.SaveToFile(path); }},
    {"Y.txt", false, [](const Workspace& ws, const auto& path, const auto&) { ws.RowCountList.SaveToFile(path); }},
    // The text as it stands, typing included, with nothing added.
    {"chaincode.txt", false,
     [](const Workspace&, const auto& path, const auto& text) { WriteFileAtomically(path, ToBig5(text)); }},
    {"Hor.txt", false, [](const Workspace& ws, const auto& path, const auto&) { ws.CentreColumnList.SaveToFile(path); }},
    {"Ver.txt", false, [](const Workspace& ws, const auto& path, const auto&) { ws.CentreRowList.SaveToFile(path); }},
    {"area.txt", false, [](const Workspace& ws, const auto& path, const auto&) { ws.AreaList.SaveToFile(path); }},
};

}  // namespace

void SaveFeatureFiles(const Workspace& ws, const std::filesystem::path& folder, const std::string& chainCodeText,
                      ChartPictures charts) {
  for (const auto& file : kFeatureFiles)
    if (!file.chart || charts == ChartPictures::Draw) file.write(ws, folder / file.name, chainCodeText);
}

std::vector<std::string> FeatureFileNames(ChartPictures charts) {
  std::vector<std::string> names;
  for (const auto& file : kFeatureFiles)
    if (!file.chart || charts == ChartPictures::Draw) names.push_back(file.name);
  return names;
}

}  // namespace charcell
