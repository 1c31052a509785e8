#pragma once

#include "workspace/Workspace.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace charcell {

// What the batch reports of one picture: its measurements, or why it failed.
struct BatchRecord {
  std::string path;
  std::string error;  // empty when the picture was measured
  int width = 0;      // of the opened picture
  int height = 0;
  std::optional<int> threshold;  // of the last binarisation on the road
  std::array<std::int32_t, CellWidth> columns{};
  std::array<std::int32_t, CellHeight> rows{};
  int centreColumn = 0;
  int centreRow = 0;
  int area = 0;
  std::vector<std::int32_t> chainCode;
};

// Takes the measurements the projection features and the chain code left.
void TakeMeasurements(const Workspace& ws, BatchRecord& record);

// One JSON object on one line, ended by a line feed.
std::string JsonLine(const BatchRecord& record);

// How the JSON line of the picture at `path` starts, whatever its result.
std::string JsonLineStart(const std::string& path);

// The CSV header row and one row per picture (RFC 4180 quoting), each ended
// by CR LF.
std::string CsvHeader();
std::string CsvRow(const BatchRecord& record);

}  // namespace charcell
