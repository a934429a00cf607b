// Threads that run the check's jobs while the calling thread walks the files, each job with the
// state of the worker that runs it.
//
// A worker's state (its own engine objects, say) is made by the factory on the worker's own
// thread before its first job and destroyed on it after its last, so that whatever the state
// installs for its thread (a message presenter) is installed there alone. Jobs are taken in the
// order queued; each queued job answers a future that is ready once it has run.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vx::check {

class WorkerState {
 public:
  virtual ~WorkerState() = default;
};

class WorkerPool {
 public:
  using MakeState = std::function<std::unique_ptr<WorkerState>()>;
  using Job = std::function<void(WorkerState* state)>;

  // threads at least 1; without a factory every job gets no state.
  explicit WorkerPool(int threads, MakeState make_state = {});
  // Runs the jobs still queued, then ends the workers.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  std::future<void> queue(Job job);
  int threads() const { return static_cast<int>(workers_.size()); }

 private:
  void work(const MakeState& make_state);

  std::mutex mutex_;
  std::condition_variable waiting_;
  std::deque<std::packaged_task<void(WorkerState*)>> jobs_;
  bool closing_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace vx::check
