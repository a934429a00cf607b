#include "engine/check/worker_pool.h"

#include <utility>

namespace vx::check {

WorkerPool::WorkerPool(int threads, MakeState make_state) {
  for (int i = 0; i < threads || i == 0; ++i) workers_.emplace_back([this, make_state] { work(make_state); });
}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  waiting_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

std::future<void> WorkerPool::queue(Job job) {
  std::packaged_task<void(WorkerState*)> task(std::move(job));
  std::future<void> done = task.get_future();
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back(std::move(task));
  }
  waiting_.notify_one();
  return done;
}

void WorkerPool::work(const MakeState& make_state) {
  std::unique_ptr<WorkerState> state = make_state ? make_state() : nullptr;
  for (;;) {
    std::packaged_task<void(WorkerState*)> task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      waiting_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      task = std::move(jobs_.front());
      jobs_.pop_front();
    }
    task(state.get());
  }
}

}  // namespace vx::check
