// A message presenter for tests: records every message the engine shows and
// turns the end of the program into an exception a test can catch.
//
// Install it for the life of a test (RAII); the previous presenter comes back
// when it goes out of scope.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/error.h"

namespace vx::test {

// Thrown where the program would have ended (fatal_error).
class ProgramEnded : public std::runtime_error {
 public:
  explicit ProgramEnded(const std::string& text) : std::runtime_error(text) {}
};

struct RecordedMessage {
  std::string text;
  bool system_modal;
};

class MessageRecorder : public ScopedMessagePresenter {
 public:

  bool show_message(std::string_view text, bool system_modal) override;
  [[noreturn]] void end_program(std::string_view text) override;

  // Every shown message, in order (including those that "failed" to show).
  const std::vector<RecordedMessage>& messages() const { return messages_; }
  // The text of the last shown message, or "" when none was shown.
  std::string last_text() const;
  std::size_t count() const { return messages_.size(); }
  void clear() { messages_.clear(); }

  // When set, show_message records the text and then reports that it could
  // not be shown.
  void set_fail_showing(bool fail) { fail_showing_ = fail; }

  // The text given to end_program, if the program "ended".
  const std::string& end_text() const { return end_text_; }
  bool ended() const { return ended_; }

 private:
  std::vector<RecordedMessage> messages_;
  bool fail_showing_ = false;
  bool ended_ = false;
  std::string end_text_;
};

}  // namespace vx::test
