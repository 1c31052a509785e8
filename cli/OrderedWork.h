#pragma once

#include "cli/BatchInputs.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace charcell {

// Hands pictures to the workers in input order and takes their results back
// in that order. At most `window` pictures are between the two at a time, so
// memory stays flat however many pictures go through.
template <typename Result>
class OrderedWork {
 public:
  OrderedWork(BatchInputs& inputs, std::size_t window) : inputs_(inputs), window_(window) {}

  // Worker side: the next picture and its place, or nothing when all are
  // taken or the run was stopped.
  std::optional<std::pair<std::size_t, InputPicture>> Take() {
    std::unique_lock lock(mutex_);
    roomForMore_.wait(lock, [&] { return taken_ - written_ < window_ || exhausted_; });
    if (exhausted_) return std::nullopt;
    auto next = inputs_.Next();
    if (!next) {
      exhausted_ = true;
      roomForMore_.notify_all();
      resultReady_.notify_all();
      return std::nullopt;
    }
    return std::pair{taken_++, std::move(*next)};
  }

  void Put(std::size_t place, Result result) {
    std::lock_guard lock(mutex_);
    ready_.emplace(place, std::move(result));
    // The writer waits for one place only; waking it for any other is wasted.
    if (place == written_) resultReady_.notify_one();
  }

  // Writer side: the next result in input order, or nothing at the end.
  std::optional<Result> NextInOrder() {
    std::unique_lock lock(mutex_);
    resultReady_.wait(lock, [&] { return ready_.count(written_) || (exhausted_ && written_ == taken_); });
    auto found = ready_.find(written_);
    if (found == ready_.end()) return std::nullopt;
    Result result = std::move(found->second);
    ready_.erase(found);
    ++written_;
    roomForMore_.notify_one();  // one place has come free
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
  std::map<std::size_t, Result> ready_;
};

}  // namespace charcell
