#include "engine/base/error.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/base/db_context.h"
#include "engine/base/escaped_text.h"
#include "engine/base/str.h"

namespace vx {

namespace {

struct ErrorRow {
  int16_t code;
  const char* text;
};

// Searched front to back; the row without a text ends the table.
constexpr ErrorRow error_table[] = {
    {err_closing_file, "Closing File"},
    {err_creating_file, "Creating File"},
    {err_file_length, "Determining File Length"},
    {err_setting_length, "Setting File Length"},
    {err_locking_file, "Locking File"},
    {err_opening_file, "Opening File"},
    {err_reading_file, "Reading File"},
    {err_removing_file, "Removing File"},
    {err_renaming_file, "Renaming File"},
    {err_seeking, "Seeking to File Position"},
    {err_unlocking_file, "Unlocking File"},
    {err_writing_file, "Writing to File"},
    {err_not_data_file, "File is not a Data File"},
    {err_field_name, "Unrecognized Field Name"},
    {err_field_type, "Unrecognized Field Type"},
    {err_record_length, "Record Length is too Large"},
    {err_tag_entry, "Tag Entry Missing"},
    {err_not_index_file, "Not a Correct Index File"},
    {err_tag_name, "Tag Name not Found"},
    {err_unique_key, "Unique Key Error"},
    {err_comma_or_bracket, "Comma or Bracket Expected"},
    {err_expr_not_complete, "Expression not Complete"},
    {err_data_file_name, "Data File Name not Located"},
    {err_parameter_count, "Number of Parameters is Wrong"},
    {err_expr_overflow, "Overflow while Evaluating Expression"},
    {err_right_bracket, "Right Bracket Missing"},
    {err_expr_type, "Sub-expression Type is Wrong"},
    {err_unknown_function, "Unrecognized Function"},
    {err_unknown_operator, "Unrecognized Operator"},
    {err_unknown_value, "Unrecognized Value"},
    {err_unterminated_string, "Unterminated String"},
    {err_unexpected_info, "Unexpected Information"},
    {err_out_of_memory, "Out of Memory"},
    {err_unexpected_new, "Unexpected New Call"},
    {err_unexpected_parameter, "Unexpected Parameter"},
    {err_unexpected_result, "Unexpected Result"},
    {0, nullptr},
};

// Used until the program installs its own: standard error, then exit.
class StandardErrorPresenter : public MessagePresenter {
 public:
  bool show_message(std::string_view text, bool) override {
    const bool ends_line = !text.empty() && text.back() == '\n';
    std::fprintf(stderr, "%.*s%s", static_cast<int>(text.size()), text.data(), ends_line ? "" : "\n");
    return true;
  }
  [[noreturn]] void end_program(std::string_view text) override {
    show_message(text, true);
    std::exit(EXIT_FAILURE);
  }
};

// Never destroyed, so that objects with static lifetime can still report
// while the program ends.
MessagePresenter& standard_error_presenter() {
  static auto* presenter = new StandardErrorPresenter;
  return *presenter;
}

// Each thread's own: a check on a thread of its own collects its messages while the viewer's
// thread shows its own in message boxes.
thread_local MessagePresenter* installed_presenter = nullptr;  // none: standard error

// Appends as much of the text as the message has room for: a longer message
// is cut off at 255 characters rather than losing the whole text.
void append_cut(Str255& message, std::string_view text) {
  const std::size_t room = message.len_max() - message.len();
  message.append(StrLen(text.data(), static_cast<uint16_t>(std::min(text.size(), room))));
}

// Both messages: "Error #" and the code in four characters, then the code's text and the extra
// texts up to the first absent one. The code and its text are each followed by head_separator,
// every extra text by text_separator.
std::string compose_message(int16_t code, std::initializer_list<MessageText> texts,
                            std::string_view head_separator, std::string_view text_separator) {
  Str255 number;
  number.set_len(4);
  number.assign_long(code, false);
  Str255 message;
  message.assign("Error #");
  message.append(number);
  append_cut(message, head_separator);
  if (const char* text = error_text(code)) {
    append_cut(message, text);
    append_cut(message, head_separator);
  }
  // The texts are names and expressions, bytes from files and from users: a line feed in a
  // file's name must not read as the end of a line of the message, nor any control byte reach
  // a terminal.
  for (const MessageText& text : texts) {
    if (text.absent()) break;
    append_cut(message, escape_controls(text.text()));
    append_cut(message, text_separator);
  }
  return std::string(message.view());
}

}  // namespace

MessageText::MessageText(const Str& text) : text_(text.view()) {}

const char* error_text(int16_t code) {
  for (const ErrorRow* row = error_table; row->text != nullptr; ++row)
    if (row->code == code) return row->text;
  return nullptr;
}

ScopedMessagePresenter::ScopedMessagePresenter() : previous_(message_presenter()) { set_message_presenter(this); }

ScopedMessagePresenter::~ScopedMessagePresenter() { set_message_presenter(&previous_); }

void ScopedMessagePresenter::end_program(std::string_view text) {
  previous_.end_program(text);
  std::abort();  // end_program does not return; the compiler cannot see that through the call
}

MessageNote::MessageNote(std::string_view label, std::string_view file_name)
    : label_(label), file_name_(file_name) {}

bool MessageNote::show_message(std::string_view text, bool system_modal) {
  std::string noted(text);
  noted.append(label_).push_back('\n');
  noted.append(escape_controls(file_name_)).push_back('\n');
  return previous().show_message(noted, system_modal);
}

void set_message_presenter(MessagePresenter* presenter) { installed_presenter = presenter; }

MessagePresenter& message_presenter() {
  return installed_presenter != nullptr ? *installed_presenter : standard_error_presenter();
}

std::string error_message(int16_t code, std::initializer_list<MessageText> texts) {
  return compose_message(code, texts, "\n", "\n");
}

std::string fatal_message(int16_t code, std::initializer_list<MessageText> texts) {
  return compose_message(code, texts, ", ", " ");
}

int16_t report_error_list(DbContext* context, int16_t code, std::initializer_list<MessageText> texts) {
  context->error_code = code;
  const std::string message = error_message(code, texts);
  if (!message_presenter().show_message(message, code == err_out_of_memory)) fatal_error(err_out_of_memory);
  return code;
}

void fatal_error_list(int16_t code, std::initializer_list<MessageText> texts) {
  message_presenter().end_program(fatal_message(code, texts));
  std::abort();  // a presenter must not come back from end_program
}

int16_t swap_error_code(DbContext* context, int16_t new_code) {
  const int16_t old_code = context->error_code;
  context->error_code = new_code;
  return old_code;
}

}  // namespace vx
