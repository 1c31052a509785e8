#pragma once

#include "road/CharacterRoad.h"

#include <string>

namespace charcell {

// What the batch reports of one picture: its measurements, or why it failed.
struct BatchRecord : CharacterRecord {
  std::string error;  // empty when the picture was measured
};

// One JSON object on one line, ended by a line feed.
std::string JsonLine(const BatchRecord& record);

// How the JSON line of the picture at `path` starts, whatever its result.
std::string JsonLineStart(const std::string& path);

// The CSV header row and one row per picture (RFC 4180 quoting), each ended
// by CR LF.
std::string CsvHeader();
std::string CsvRow(const BatchRecord& record);

}  // namespace charcell
