// The engine's single error channel.
//
// Every engine failure has a negative 16-bit code with a fixed text, and goes
// through report_error: the code is stored in the context (where it stays until
// someone clears it with swap_error_code) and the finished message is handed to
// the program's MessagePresenter. While a context holds a code, every engine
// operation on it refuses to work and returns -1 (or none).
//
// fatal_error is for a broken internal invariant only: it hands the one-line
// message to the presenter's end_program, which never returns.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vx {

struct DbContext;
class Str;

// Error codes. Each is reported with the text of error_text().
inline constexpr int16_t err_closing_file = -10;
inline constexpr int16_t err_creating_file = -20;
inline constexpr int16_t err_file_length = -30;
inline constexpr int16_t err_setting_length = -40;
inline constexpr int16_t err_locking_file = -50;
inline constexpr int16_t err_opening_file = -60;
inline constexpr int16_t err_reading_file = -70;
inline constexpr int16_t err_removing_file = -80;
inline constexpr int16_t err_renaming_file = -90;
inline constexpr int16_t err_seeking = -100;
inline constexpr int16_t err_unlocking_file = -110;
inline constexpr int16_t err_writing_file = -120;
inline constexpr int16_t err_not_data_file = -200;
inline constexpr int16_t err_field_name = -210;
inline constexpr int16_t err_field_type = -220;
inline constexpr int16_t err_record_length = -230;
inline constexpr int16_t err_tag_entry = -300;
inline constexpr int16_t err_not_index_file = -310;
inline constexpr int16_t err_tag_name = -330;
inline constexpr int16_t err_unique_key = -340;
inline constexpr int16_t err_comma_or_bracket = -400;
inline constexpr int16_t err_expr_not_complete = -410;
inline constexpr int16_t err_data_file_name = -420;
inline constexpr int16_t err_parameter_count = -430;
inline constexpr int16_t err_expr_overflow = -440;
inline constexpr int16_t err_right_bracket = -450;
inline constexpr int16_t err_expr_type = -460;
inline constexpr int16_t err_unknown_function = -470;
inline constexpr int16_t err_unknown_operator = -480;
inline constexpr int16_t err_unknown_value = -490;
inline constexpr int16_t err_unterminated_string = -500;
inline constexpr int16_t err_unexpected_info = -910;
inline constexpr int16_t err_out_of_memory = -920;
inline constexpr int16_t err_unexpected_new = -930;
inline constexpr int16_t err_unexpected_parameter = -940;
inline constexpr int16_t err_unexpected_result = -950;

// Outcomes that are not errors; they never reach report_error.
inline constexpr int16_t res_after = 2;
inline constexpr int16_t res_eof = 3;
inline constexpr int16_t res_bof = 4;
inline constexpr int16_t res_no_entry = 5;
inline constexpr int16_t res_skip_record = 40;
inline constexpr int16_t res_keep_record = 45;
inline constexpr int16_t res_no_open = 70;
inline constexpr int16_t res_no_tag = 80;

// The fixed text of an error code, or nullptr for a code outside the table.
const char* error_text(int16_t code);

// The line that tells a file too short for its header from one that could not be read.
inline constexpr const char* short_file_text = "File is shorter than its header";
inline constexpr const char* cut_short_text = "File holds fewer records than its header counts";

// Where the engine's messages go. The viewer installs a message box, the
// command-line tool prints to standard error, tests install a recorder.
class MessagePresenter {
 public:
  virtual ~MessagePresenter() = default;
  // Shows the text with a stop icon; system_modal for "Out of Memory".
  // Returns false when the message could not be shown.
  virtual bool show_message(std::string_view text, bool system_modal) = 0;
  // Shows the text and ends the program.
  [[noreturn]] virtual void end_program(std::string_view text) = 0;
};

// Installs the presenter of the calling thread (not owned; nullptr restores the
// default, which prints to standard error and ends the program with a non-zero
// exit code). Each thread has its own: the engine's messages go to the
// presenter of the thread on which they are reported.
void set_message_presenter(MessagePresenter* presenter);
MessagePresenter& message_presenter();

// A presenter that takes the calling thread's messages for as long as it lives, then gives them
// back to the presenter before it. What it does with a message is the subclass's; a broken
// invariant still ends the program through the presenter before.
class ScopedMessagePresenter : public MessagePresenter {
 public:
  ScopedMessagePresenter();
  ~ScopedMessagePresenter() override;
  ScopedMessagePresenter(const ScopedMessagePresenter&) = delete;
  ScopedMessagePresenter& operator=(const ScopedMessagePresenter&) = delete;

  [[noreturn]] void end_program(std::string_view text) override;

 protected:
  MessagePresenter& previous() const { return previous_; }

 private:
  MessagePresenter& previous_;
};

// While it lives, every message shown ends with a label and a file name ("Named in Group
// File:" and the group file): the part that reports an error cannot know that its input came
// from that file, and a person needs to know which file is at fault.
class MessageNote final : public ScopedMessagePresenter {
 public:
  MessageNote(std::string_view label, std::string_view file_name);

  bool show_message(std::string_view text, bool system_modal) override;

 private:
  std::string_view label_;
  std::string_view file_name_;
};

// One text argument of a message: any text, a Str, or an absent (null) text,
// which ends the list of texts.
class MessageText {
 public:
  // Implicit, so that callers pass their texts as they are.
  MessageText(const char* text) : text_(text ? text : ""), absent_(text == nullptr) {}
  MessageText(std::string_view text) : text_(text) {}
  MessageText(const std::string& text) : text_(text) {}
  MessageText(const Str& text);
  std::string_view text() const { return text_; }
  bool absent() const { return absent_; }

 private:
  std::string_view text_;
  bool absent_ = false;
};

// The message texts, as report_error and fatal_error build them (at most 255
// characters), every text argument escaped (escaped_text.h): the only control characters
// of a message are its own line feeds. Exposed for presenters' tests and for the
// command-line tool.
std::string error_message(int16_t code, std::initializer_list<MessageText> texts);
std::string fatal_message(int16_t code, std::initializer_list<MessageText> texts);

// Stores the code in the context, shows the message and returns the code.
int16_t report_error_list(DbContext* context, int16_t code, std::initializer_list<MessageText> texts);
// Builds the one-line message and ends the program through the presenter.
[[noreturn]] void fatal_error_list(int16_t code, std::initializer_list<MessageText> texts);

// report_error(context, code, text, text, ...): any number of text arguments.
template <class... Texts>
int16_t report_error(DbContext* context, int16_t code, const Texts&... texts) {
  return report_error_list(context, code, {MessageText(texts)...});
}

template <class... Texts>
[[noreturn]] void fatal_error(int16_t code, const Texts&... texts) {
  fatal_error_list(code, {MessageText(texts)...});
}

// Stores the new code and returns the one that was there; swap_error_code(c, 0)
// clears a pending error.
int16_t swap_error_code(DbContext* context, int16_t new_code);

}  // namespace vx
