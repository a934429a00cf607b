#include "app/background_job.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "app/platform/modeless.h"

namespace {

constexpr LPARAM progressCall = 0;
constexpr LPARAM doneCall = 1;
constexpr auto progressEvery = std::chrono::milliseconds(100);

// The jobs running now, by their run's number; the message loop's alone. Never destroyed: a
// job that is itself a static object stops as the program ends, after any other static.
std::map<WPARAM, BackgroundJob*>& runningJobs() {
  static auto* const jobs = new std::map<WPARAM, BackgroundJob*>;
  return *jobs;
}
WPARAM lastRunNumber = 0;

}  // namespace

struct BackgroundJob::Run {
  WPARAM number = 0;
  Progress progress;
  std::mutex lock;
  std::condition_variable ended;
  bool finished = false;  // under lock
  std::thread thread;
};

BackgroundJob::BackgroundJob() = default;
BackgroundJob::~BackgroundJob() { stop(); }

void BackgroundJob::start(HWND window, Work work, Call onProgress, Call onDone) {
  stop();
  run_ = std::make_unique<Run>();
  Run* run = run_.get();
  run->number = ++lastRunNumber;
  onProgress_ = std::move(onProgress);
  onDone_ = std::move(onDone);
  runningJobs()[run->number] = this;
  // One thread does the work; this one tells the window how it goes until the work is done.
  run->thread = std::thread([run, window, work = std::move(work)] {
    std::thread worker([run, &work] {
      work(run->progress);
      const std::lock_guard<std::mutex> locked(run->lock);
      run->finished = true;
      run->ended.notify_all();
    });
    for (;;) {
      std::unique_lock<std::mutex> locked(run->lock);
      if (run->ended.wait_for(locked, progressEvery, [run] { return run->finished; })) break;
      locked.unlock();
      PostMessageFromThread(window, backgroundMessage, run->number, progressCall);
    }
    worker.join();
    PostMessageFromThread(window, backgroundMessage, run->number, doneCall);
  });
}

void BackgroundJob::stop() {
  if (run_ == nullptr) return;
  run_->progress.stop = true;
  if (run_->thread.joinable()) run_->thread.join();
  runningJobs().erase(run_->number);
  run_.reset();
  onProgress_ = nullptr;
  onDone_ = nullptr;
}

int64_t BackgroundJob::done() const { return run_ != nullptr ? run_->progress.done.load() : 0; }

void BackgroundJob::arrived(LPARAM what) {
  if (what != doneCall) {
    // A copy: the call may stop this job, which forgets its calls.
    const Call progress = onProgress_;
    if (progress) progress();
    return;
  }
  run_->thread.join();
  runningJobs().erase(run_->number);
  run_.reset();
  // The call may start this job again.
  const Call finished = std::move(onDone_);
  onProgress_ = nullptr;
  onDone_ = nullptr;
  if (finished) finished();
}

void BackgroundJob::messageArrived(WPARAM run, LPARAM what) {
  const auto found = runningJobs().find(run);
  if (found != runningJobs().end()) found->second->arrived(what);
}

void BackgroundJob::stopAll() {
  while (!runningJobs().empty()) runningJobs().begin()->second->stop();
}
