#pragma once

#include "batch/BatchJob.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <ostream>

namespace charcell {

// A one-line progress bar on a terminal (count, rate, time left), redrawn at
// most a few times a second, and the summary line at the end.
class BatchProgress : public ProgressSink {
 public:
  BatchProgress(std::ostream& err, bool showBar);

  bool WantsTotal() const override { return showBar_; }
  void Planned(std::size_t records) override { total_ = records; }
  void Done(bool failed) override;
  void Finish();
  // The records given so far, those a resumed run kept among them.
  std::size_t Records() const { return done_; }

 private:
  void Draw();
  double Seconds() const;

  std::ostream& err_;
  bool showBar_;
  std::optional<std::size_t> total_;
  std::size_t done_ = 0;
  std::size_t failed_ = 0;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
};

}  // namespace charcell
