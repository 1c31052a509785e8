#pragma once

#include "batch/BatchInputs.h"
#include "road/CharacterRoad.h"
#include "road/PictureStep.h"

#include <cstddef>
#include <fstream>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace charcell {

// The JSON lines a stopped run left in its file. The lines are in input order,
// so they are the records of the first pictures of the same inputs: each whole
// line is kept, a torn last line (the run was killed while writing it) is not
// a record, and the pictures they record are not measured again.
class ResumedRecords {
 public:
  // A missing file holds no records. Throws Failure when the file cannot be
  // read.
  explicit ResumedRecords(const std::string& file);

  bool AnyLeft();

  // The records continue this run: cuts the torn last line off, so that the
  // run's own records follow the whole ones. Until then the file is as it
  // was. Throws Failure when it cannot be cut.
  void Accept();

  // Takes the next record, which must be of the picture at `path` (of its
  // sample `index`); throws Failure when it is not, for then the file belongs
  // to another run. Returns whether the record is a failure.
  bool Take(const std::string& path, std::optional<std::size_t> index);

  // The line Take took last, without its line feed.
  const std::string& Taken() const { return next_; }

 private:
  std::string file_;
  std::uintmax_t whole_ = 0;  // the length of its whole lines
  std::ifstream in_;
  std::size_t taken_ = 0;
  std::string next_;
  bool haveNext_ = false;
};

// Passes over the pictures of the inputs that a stopped run has already
// recorded in its JSON lines file, calling `skipped` with whether each record
// is a failure; returns how many failed. Throws Failure when the file does not
// continue this run: a record of another picture, or more records than
// pictures, or a first or last record that this road and gradient request do
// not give (measured again to tell: a file of another road, of grey levels,
// or of other features, is refused rather than continued with other records).
std::size_t SkipRecorded(const std::string& jsonl, BatchInputs& inputs, std::span<const PictureStep> road,
                         const std::optional<GradientRequest>& gradient, const std::function<void(bool)>& skipped);

}  // namespace charcell
