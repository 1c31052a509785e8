/*
 * Measures elapsed time as the difference of two steady-clock tick counts, scaled by the tick rate
 * to milliseconds.
 */
#include "imaging/PerformanceCounter.h"

#include <chrono>

namespace charcell {

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t ReadCounter() { return Clock::now().time_since_epoch().count(); }

}  // namespace

TPerformanceCounter::TPerformanceCounter()
    : Frequency(Clock::period::den / Clock::period::num) {}

void TPerformanceCounter::Start() { StartCount = ReadCounter(); }

void TPerformanceCounter::Stop() {
  StopCount = ReadCounter();
  const std::int64_t counts = StopCount - StartCount;
  // With nanosecond ticks Frequency is 1000000000, so 2500000 counts give 2.5 ms.
  ElapsedMs = static_cast<double>(counts) / static_cast<double>(Frequency) * 1000.0;
}

}  // namespace charcell
