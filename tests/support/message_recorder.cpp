#include "tests/support/message_recorder.h"

namespace vx::test {

bool MessageRecorder::show_message(std::string_view text, bool system_modal) {
  messages_.push_back({std::string(text), system_modal});
  return !fail_showing_;
}

void MessageRecorder::end_program(std::string_view text) {
  ended_ = true;
  end_text_ = std::string(text);
  throw ProgramEnded(end_text_);
}

std::string MessageRecorder::last_text() const {
  return messages_.empty() ? std::string() : messages_.back().text;
}

}  // namespace vx::test
