#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <ostream>

namespace charcell {

// A one-line progress bar on a terminal (count, rate, time left), redrawn at
// most a few times a second, and the summary line at the end.
class BatchProgress {
 public:
  BatchProgress(std::ostream& err, bool showBar, std::optional<std::size_t> total);

  void Done(bool failed);
  void Finish();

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
