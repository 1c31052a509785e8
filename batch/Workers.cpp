#include "batch/Workers.h"

#include <algorithm>
#include <thread>

namespace charcell {

unsigned WorkerCount(unsigned jobs) {
  if (jobs == 0) jobs = std::thread::hardware_concurrency();
  return std::clamp(jobs, 1u, kMaxJobs);
}

}  // namespace charcell
