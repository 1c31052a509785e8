/*
 * Counts finished records and shows them on the error stream, as a line redrawn in place while the
 * run goes on and a summary from Finish. A total given beforehand turns the plain count into a bar
 * with the time left. The counters have no lock, so calls must not overlap.
 */
#include "cli/BatchProgress.h"

#include <cstdio>
#include <string>

namespace charcell {

BatchProgress::BatchProgress(std::ostream& err, bool showBar)
    : err_(err), showBar_(showBar), start_(std::chrono::steady_clock::now()), lastDraw_(start_) {}

double BatchProgress::Seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void BatchProgress::Done(bool failed) {
  ++done_;
  if (failed) ++failed_;
  if (!showBar_) return;
  const auto now = std::chrono::steady_clock::now();
  // The record is already counted, so a skipped drawing loses nothing: the next one, or Finish,
  // shows it.
  if (now - lastDraw_ < std::chrono::milliseconds(100)) return;
  lastDraw_ = now;
  Draw();
}

void BatchProgress::Draw() {
  const double seconds = Seconds();
  const double rate = seconds > 0 ? done_ / seconds : 0.0;
  char line[160];
  if (total_ && *total_ > 0) {
    constexpr int kWidth = 30;
    // More records than planned would make total - done_ wrap round and overfill the bar. For 45
    // of 90 in 9 s: 15 marks, 5/s, 9 s left.
    const std::size_t total = std::max(*total_, done_);
    const int filled = static_cast<int>(kWidth * done_ / total);
    const double left = rate > 0 ? (total - done_) / rate : 0.0;
    std::snprintf(line, sizeof line, "\r[%s%s] %zu/%zu  %.0f/s  %.0f s left ",
                  std::string(filled, '#').c_str(), std::string(kWidth - filled, '.').c_str(), done_, total, rate,
                  left);
  } else {
    std::snprintf(line, sizeof line, "\r%zu done  %.0f/s ", done_, rate);
  }
  err_ << line << std::flush;
}

void BatchProgress::Finish() {
  if (showBar_) {
    Draw();
    err_ << '\n';
  }
  // In a pipeline a run that went well says nothing, as Unix tools do.
  if (!showBar_ && failed_ == 0) return;
  const double seconds = Seconds();
  char line[160];
  std::snprintf(line, sizeof line, "%zu pictures, %zu failed, %.1f s, %.0f pictures/s\n", done_, failed_, seconds,
                seconds > 0 ? done_ / seconds : 0.0);
  err_ << line << std::flush;
}

}  // namespace charcell
