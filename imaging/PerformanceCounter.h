#pragma once

#include <cstdint>

namespace charcell {

// Times one stretch of work on the monotonic clock.
class TPerformanceCounter {
 public:
  TPerformanceCounter();
  void Start();
  // Sets ElapsedMs to the time since the last Start.
  void Stop();

  std::int64_t Frequency = 0;  // counts per second
  double ElapsedMs = 0.0;
  std::int64_t StartCount = 0;
  std::int64_t StopCount = 0;
};

}  // namespace charcell
