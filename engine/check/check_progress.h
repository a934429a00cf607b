// How far a check has come, and the caller's way to stop it.
//
// The checks call the caller's callback now and then (every few thousand records, every few
// hundred index blocks), on the thread that runs the check; it may show the progress, and its
// false stops the check at the next such point, with the report as far as it got.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace vx::check {

struct CheckProgress {
  int32_t file = 0;  // the file being checked, from 0, of `files`
  int32_t files = 0;
  std::string_view path;   // its path
  std::string_view stage;  // what is being read: "records", "memo blocks", "index blocks"
  int64_t done = 0;        // of total, in the stage's units
  int64_t total = 0;
};

using ProgressCallback = std::function<bool(const CheckProgress&)>;

// The checks' side of the callback: where the check is, and whether it was told to stop.
class CheckPacer {
 public:
  explicit CheckPacer(ProgressCallback callback = {}) : callback_(std::move(callback)) {}

  // The file the next calls are about.
  void start_file(int32_t file, int32_t files, std::string_view path) {
    progress_.file = file;
    progress_.files = files;
    progress_.path = path;
  }
  // Tells the callback; false once it has asked to stop (and on every call after that).
  bool report(std::string_view stage, int64_t done, int64_t total) {
    if (stopped_) return false;
    if (!callback_) return true;
    progress_.stage = stage;
    progress_.done = done;
    progress_.total = total;
    stopped_ = !callback_(progress_);
    return !stopped_;
  }
  bool stopped() const { return stopped_; }

 private:
  ProgressCallback callback_;
  CheckProgress progress_;
  bool stopped_ = false;
};

}  // namespace vx::check
