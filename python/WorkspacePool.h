#pragma once

#include "batch/Workers.h"
#include "workspace/Workspace.h"

#include <memory>
#include <mutex>
#include <vector>

namespace charcell::python {

// Workspaces kept from call to call: making one zeroes megabytes, more than
// the road of a character costs, and the road needs nothing of a fresh one.
// Calls on several Python threads at once each take one of their own.
class WorkspacePool {
 public:
  class Lease {
   public:
    explicit Lease(WorkspacePool& pool) : pool_(pool), ws_(pool.Take()) {}
    ~Lease() { pool_.Give(std::move(ws_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Workspace& operator*() const { return *ws_; }
    Workspace* operator->() const { return ws_.get(); }

   private:
    WorkspacePool& pool_;
    std::unique_ptr<Workspace> ws_;
  };

 private:
  std::unique_ptr<Workspace> Take() {
    {
      const std::lock_guard lock(mutex_);
      if (!kept_.empty()) {
        auto ws = std::move(kept_.back());
        kept_.pop_back();
        return ws;
      }
    }
    return Workspace::Create();
  }
  void Give(std::unique_ptr<Workspace> ws) {
    const std::lock_guard lock(mutex_);
    if (kept_.size() < kMaxJobs) kept_.push_back(std::move(ws));
  }

  std::mutex mutex_;
  std::vector<std::unique_ptr<Workspace>> kept_;
};

}  // namespace charcell::python
