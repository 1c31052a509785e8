#include "features/FeatureCharts.h"

namespace charcell {

// The column chart's left labels may take several lines, so it has room for
// one more tick than the row chart.
LineChart ColumnChart(const Workspace& ws) {
  LineChart chart{kColumnChartTitle, {}, kChartValueMax, 4};
  if (ws.ColumnCountList.Count() != 0) chart.values = ws.ColumnCounts;
  return chart;
}

LineChart RowChart(const Workspace& ws) {
  LineChart chart{kRowChartTitle, {}, kChartValueMax, 3};
  if (ws.RowCountList.Count() != 0) chart.values = ws.RowCounts;
  return chart;
}

}  // namespace charcell
