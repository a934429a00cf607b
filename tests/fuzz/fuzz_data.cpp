// Opens arbitrary bytes as a table, guesses the code page of its text, and walks it: forward
// from the top to end of file and back from the bottom, in record order and through a filter,
// reading every field of every record as text, number and date, and as its value (null or not,
// in every dialect's codec: the binary numbers, datetimes, varchar lengths from _NullFlags) in
// the texts the dump and the grid make of it. Any crash, hang, out-of-range access or leak is a
// fault; reported errors are expected and cleared after each step.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/db_context.h"
#include "engine/base/error.h"
#include "engine/base/str.h"
#include "engine/data/date.h"
#include "engine/data/field_value.h"
#include "engine/data/indexed_data_file.h"
#include "engine/data/record_filter.h"
#include "engine/data/table_code_page.h"

namespace {

class QuietPresenter : public vx::MessagePresenter {
 public:
  bool show_message(std::string_view, bool) override { return true; }
  [[noreturn]] void end_program(std::string_view) override { std::abort(); }
};

// The file the bytes are written to, one per fuzzing process. It lies in the working directory
// under an upper-case name, the form in which the data file asks for it, so that opening it
// needs no search of a directory.
const std::string& table_path() {
  static QuietPresenter presenter;
  static const std::string path = [] {
    vx::set_message_presenter(&presenter);
    return "VANTORIX-FUZZ-DATA-" + std::to_string(getpid()) + ".DBF";
  }();
  // Registered after the path exists, so it runs while the path still does.
  static const bool removed_at_exit = std::atexit([] { std::remove(table_path().c_str()); }) == 0;
  (void)removed_at_exit;
  return path;
}

bool write_table(const uint8_t* bytes, size_t size) {
  std::FILE* file = std::fopen(table_path().c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

// The value as every reader takes it: cut alone and with the others, in both null styles, and
// written as the dump and the grid write it.
void read_value(const vx::Field& field) {
  std::string text;
  for (const vx::NullStyle style : {vx::NullStyle::data, vx::NullStyle::shown}) {
    const std::string_view value = vx::field_value(field, style);
    if (value.data() == nullptr) continue;
    vx::append_number_text(field.codec, value, text);
    vx::append_iso_datetime(field.codec, value, text);
    vx::append_shown_datetime(field.codec, value, text);
    vx::append_base64(value, text);
  }
}

void read_every_field(vx::IndexedDataFile& table) {
  const int16_t count = table.field_count();
  std::vector<vx::Field*> fields;
  for (int16_t i = 1; i <= count; ++i) fields.push_back(table.field(i));
  const vx::RecordValues values(table, fields);
  std::vector<std::string_view> cut(fields.size());
  if (table.record.ptr() != nullptr) values.cut(table.record.ptr(), cut);
  for (int16_t i = 1; i <= count; ++i) {
    vx::Field* field = table.field(i);
    read_value(*field);
    volatile int64_t sink = field->long_value();
    volatile double number = field->double_value();
    (void)number;
    vx::Str255 copy;
    copy.assign(*field);
    copy.trim();
    if (auto* date = dynamic_cast<vx::DateField*>(field)) {
      vx::Str255 shown;
      date->format(vx::StrPtr("MM/DD/YY"), shown);
      vx::Date typed;
      typed.parse(shown, vx::StrPtr("MM/DD/YY"));
      sink = sink + typed.day_number();
    }
  }
}

// Accepts records by their deletion flag and first byte, so that a filter passes over some.
int16_t odd_records(void* arg) {
  auto* table = static_cast<vx::IndexedDataFile*>(arg);
  if (table->record_length() < 2) return vx::res_keep_record;
  return (table->record.ptr()[1] & 1) != 0 ? vx::res_keep_record : vx::res_skip_record;
}

// Walks as the grid does, while the result is 0 and the walk has not reached the end it goes to;
// at most one step per byte of the file (records are at least one byte long), so that a walk
// that does not end is found.
template <class Move>
void walk(vx::IndexedDataFile& table, int16_t start, Move step, bool forward, size_t limit) {
  for (int16_t r = start; r == 0; r = step()) {
    if (forward ? table.at_eof() != 0 : table.at_bof() != 0) return;
    if (limit-- == 0) std::abort();
    read_every_field(table);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size > 65536 || !write_table(bytes, size)) return 0;
  vx::DbContext context;
  context.lock_before_read = 0;
  vx::IndexedDataFile table(&context);
  if (table.open(table_path().c_str()) != 0) return 0;
  volatile size_t likely = vx::guess_table_code_page(table).ranked().size();
  (void)likely;
  const size_t limit = size + 2;
  walk(
      table, table.top(), [&] { return table.skip(1); }, true, limit);
  vx::swap_error_code(&context, 0);
  walk(
      table, table.bottom(), [&] { return table.skip(-1); }, false, limit);
  vx::swap_error_code(&context, 0);
  table.go(1 + static_cast<int32_t>(size % 7));
  table.skip(-3);
  table.skip(5);
  vx::swap_error_code(&context, 0);

  vx::RecordFilter filter;
  filter.data_file = &table;
  filter.context = &context;
  filter.predicate = odd_records;
  filter.predicate_arg = &table;
  walk(
      table, filter.top(), [&] { return filter.skip(1); }, true, limit);
  vx::swap_error_code(&context, 0);
  walk(
      table, filter.bottom(), [&] { return filter.skip(-1); }, false, limit);
  vx::swap_error_code(&context, 0);
  table.close();
  return 0;
}
