#pragma once

#include "road/CharacterRoad.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace charcell {

// Which picture a record is of, beyond its path: a sample of a container, and
// the character it shows where the input says.
struct RecordSource {
  std::optional<std::size_t> index;  // the sample's number in its container
  bool labelled = false;             // the input gives labels: `label` is written
  std::optional<std::string> label;  // UTF-8; nothing when the code names no character
  std::optional<std::string> labelCode;  // as stored; a container's samples only
  // Of a sample labelled by the number of its class (ContainerSample's); no
  // record field: the label and its code already say it as text.
  std::optional<std::size_t> classNumber;
  friend bool operator==(const RecordSource&, const RecordSource&) = default;
};

// What the batch reports of one picture: its measurements, or why it failed.
struct BatchRecord : CharacterRecord {
  BatchRecord() = default;
  BatchRecord(CharacterRecord measured, std::string failure)
      : CharacterRecord(std::move(measured)), error(std::move(failure)) {}
  bool Failed() const { return !error.empty(); }
  std::string error;  // empty when the picture was measured
  RecordSource source;
};

// The record's fields, as RecordFields() has them, on one line of JSON
// ended by a line feed.
std::string JsonLine(const BatchRecord& record);

// How the JSON line of the picture at `path` (and of the sample `index` of
// it) starts, whatever its result: the fields that tell which picture it is.
std::string JsonLineStart(const std::string& path, std::optional<std::size_t> index = std::nullopt);

// Whether a run's CSV has the columns of the fields it may ask for (the
// gradient): only when it asks, so that a run that does not keeps its bytes.
enum class AskedColumns : std::uint8_t { Without, With };

// The CSV header row and one row per picture (RFC 4180 quoting), each ended
// by CR LF, in the order of CsvFields().
std::string CsvHeader(AskedColumns asked);
std::string CsvRow(const BatchRecord& record, AskedColumns asked);

}  // namespace charcell
