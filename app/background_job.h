// Work that runs on a thread of its own beside the message loop: a sort, a find, the count of
// a filter. The work reads the table through engine objects of its own, so the window's own go
// on browsing meanwhile; it looks at `stop` every few thousand records and counts what it has
// done in `done`.
//
// Contract: while the work runs, the window gets a progress call about every 100 ms; once the
// work has returned, one done call, after its thread has been joined, so whatever the work left
// behind is the message loop's to read. Both calls come through the main window's
// backgroundMessage and run on the message loop, where they may touch the window's state. A
// job that is stopped (stop, a new start, its end) makes no call again: the messages still on
// their way carry the run's number and are dropped. Only the message loop's thread starts,
// stops or asks a job.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/platform/windowing.h"

// The main window's private message from the threads: wParam the run's number, lParam what.
constexpr UINT backgroundMessage = WM_USER + 60;

class BackgroundJob {
 public:
  // What the work and the window share while it runs.
  struct Progress {
    std::atomic<bool> stop{false};
    std::atomic<int64_t> done{0};
  };
  using Work = std::function<void(Progress&)>;
  using Call = std::function<void()>;

  BackgroundJob();
  ~BackgroundJob();
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  // Stops a run still going, then starts the work on a thread; the calls go to the window.
  void start(HWND window, Work work, Call onProgress, Call onDone);
  // Tells the work to stop and waits for its thread; no call follows.
  void stop();
  bool running() const { return run_ != nullptr; }
  // The work's `done` so far (0 while no run is going).
  int64_t done() const;

  // What the main window does with a backgroundMessage.
  static void messageArrived(WPARAM run, LPARAM what);
  // Stops every job still running, as the program ends.
  static void stopAll();

 private:
  struct Run;
  void arrived(LPARAM what);

  std::unique_ptr<Run> run_;
  Call onProgress_;
  Call onDone_;
};
