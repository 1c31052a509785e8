#pragma once

#include "batch/BatchInputs.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace charcell {

// Hands pictures to the workers in input order, a few at a time, and takes
// their results back in that order. At most `window` pictures are between the
// two at a time, so memory stays flat however many pictures go through.
template <typename Result>
class OrderedWork {
 public:
  OrderedWork(BatchInputs& inputs, std::size_t window) : inputs_(inputs), window_(window) {}

  // Worker side: the next pictures, at most `count` of them, each with its
  // place; none when all are taken or the run was stopped.
  std::vector<std::pair<std::size_t, InputPicture>> Take(std::size_t count) {
    std::vector<std::pair<std::size_t, InputPicture>> taken;
    std::unique_lock lock(mutex_);
    largestTake_ = std::max(largestTake_, std::min(count, window_));
    // A worker waits for room for all it asks: woken for each place that came
    // free, it took one picture at a time and paid a wake-up for each.
    ++workersWaiting_;
    roomForMore_.wait(lock, [&] { return taken_ - written_ + std::min(count, window_) <= window_ || exhausted_; });
    --workersWaiting_;
    while (!exhausted_ && taken.size() < count && taken_ - written_ < window_) {
      auto next = inputs_.Next();
      if (!next) {
        exhausted_ = true;
        roomForMore_.notify_all();
        resultReady_.notify_all();
        break;
      }
      taken.emplace_back(taken_++, std::move(*next));
    }
    return taken;
  }

  // Worker side: the results of pictures it took, each with its place.
  void Put(std::vector<std::pair<std::size_t, Result>>& results) {
    std::lock_guard lock(mutex_);
    for (auto& [place, result] : results) ready_.emplace(place, std::move(result));
    // Waking the writer costs a system call or two; it is woken only when it
    // can write a run of results, not for each one.
    if (writerWaiting_ && WriterCanGo()) resultReady_.notify_one();
  }

  // Writer side: the next result in input order, or nothing at the end.
  std::optional<Result> NextInOrder() {
    std::unique_lock lock(mutex_);
    if (!ready_.count(written_)) {
      writerWaiting_ = true;
      resultReady_.wait(lock, [&] { return WriterCanGo() || (exhausted_ && written_ == taken_); });
      writerWaiting_ = false;
    }
    auto found = ready_.find(written_);
    if (found == ready_.end()) return std::nullopt;
    Result result = std::move(found->second);
    ready_.erase(found);
    ++written_;
    if (workersWaiting_ > 0 && taken_ - written_ + largestTake_ <= window_) roomForMore_.notify_one();
    return result;
  }

  // Writer side: no more pictures are handed out.
  void Stop() {
    std::lock_guard lock(mutex_);
    exhausted_ = true;
    roomForMore_.notify_all();
  }

 private:
  BatchInputs& inputs_;
  const std::size_t window_;
  std::mutex mutex_;
  std::condition_variable roomForMore_;
  std::condition_variable resultReady_;
  std::size_t taken_ = 0;
  std::size_t written_ = 0;
  bool exhausted_ = false;
  bool writerWaiting_ = false;
  std::size_t largestTake_ = 1;  // the most pictures a worker has asked for at once
  std::size_t workersWaiting_ = 0;
  std::map<std::size_t, Result> ready_;

  // The next result is there, and half the window is ready, or no picture is
  // being measured (the input is slow, or at its end). Every picture in the
  // window is being measured or ready, so the writer never waits long.
  bool WriterCanGo() const {
    return ready_.count(written_) &&
           (2 * ready_.size() >= window_ || ready_.size() == taken_ - written_ || exhausted_);
  }
};

}  // namespace charcell
