#include "engine/data/data_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/base/cleanup_guard.h"
#include "engine/base/error.h"
#include "engine/base/global_block.h"
#include "engine/base/little_endian.h"

namespace vx {

namespace {

uint16_t read_u16(const char* bytes) { return read_u16_le(reinterpret_cast<const uint8_t*>(bytes)); }

}  // namespace

DataFile::DataFile(DbContext* context, const char* name) : file(context), context(context) {
  if (name != nullptr) open(name);
}

// The qualified name states that this class's own close runs; parts of a derived class are already
// destroyed at this point.
DataFile::~DataFile() { DataFile::close(); }

// A table still open is closed first, so an object can be reused. A null name skips set_name and
// leaves the name held by file in place.
int16_t DataFile::open(const char* name) {
  close();
  if (name != nullptr && file.set_name(name) != 0) return -1;
  // An empty name is left to fail at the open, with the engine's message.
  if (file.len() > 0 && file.apply_extension("DBF", false) != 0) return -1;
  const int16_t opened = file.open();
  if (opened != 0) return opened;
  // Registration comes before the structure is read, because close removes an open file from this
  // list when read_structure fails.
  context->open_files.add(this);
  // The alias is compared, so it is upper case whatever the file's name is.
  file.split_name(alias, false, false);
  // find_data_file capitalises the name it looks for and compares it byte by byte with this alias.
  alias.upper();
  const int16_t structure = read_structure();
  if (structure != 0) {
    close();
    return structure;
  }
  record_number_ = -1;
  return 0;
}

int16_t DataFile::read_structure() {
  const int64_t file_length = file.length();
  if (file_length < 0) return -1;
  if (file_length < dbf_fixed_header_size) {
    report_error(context, err_reading_file, file, short_file_text);
    return -1;
  }
  char start[dbf_fixed_header_size];
  StrLen start_view(start, sizeof start);
  if (file.read_at(0, start_view) != 0) return -1;
  std::memcpy(header, start, sizeof header);
  language_driver_ = static_cast<uint8_t>(start[dbf_language_driver_at]);
  // The whole header, as far as the file holds it: the layout reader says what is missing.
  const uint16_t stated_header = read_u16(start + dbf_header_length_at);
  const auto header_bytes = static_cast<uint16_t>(
      std::max<int64_t>(dbf_fixed_header_size, std::min<int64_t>(stated_header, file_length)));
  char* whole = static_cast<char*>(global_alloc_block(header_bytes));
  if (whole == nullptr) return report_error(context, err_out_of_memory);
  StrLen whole_view(whole, header_bytes);
  if (file.read_at(0, whole_view) != 0) {
    global_free_block(whole);
    return -1;
  }
  std::string why;
  int16_t code = 0;
  const bool read = read_table_layout(std::string_view(whole, header_bytes), layout_, why, code);
  global_free_block(whole);
  if (!read) {
    report_error(context, code, file, why);
    return code == err_not_data_file ? code : int16_t{-1};
  }
  header_length_ = layout_.header_length;
  const uint16_t record_length = layout_.record_length;

  int16_t count = 0;
  for (const FieldLayout& field : layout_.fields) {
    if (field.codec == FieldCodec::null_flags) {
      null_flags_offset_ = field.offset;
      null_flags_width_ = field.width;
    }
    if (!field.hidden) ++count;
  }
  if (count > 0) {
    fields_ = static_cast<Field**>(global_alloc_block(static_cast<uint32_t>(sizeof(Field*)) * count));
    if (fields_ == nullptr) return report_error(context, err_out_of_memory);
  }
  // A date field shows 8 characters whatever its width; the buffer reaches past the last of them.
  uint32_t buffer_size = 0;
  for (const FieldLayout& field : layout_.fields) {
    if (field.hidden) continue;
    Field* made = make_field(field);
    if (made == nullptr) return report_error(context, err_out_of_memory);
    fields_[field_count_++] = made;
    if (made->type == 'D') buffer_size = std::max<uint32_t>(buffer_size, made->offset + date_length + 1u);
  }
  if (context->error_code != 0) return -1;

  buffer_size = std::max<uint32_t>(buffer_size, record_length + 1u);
  char* buffer = static_cast<char*>(global_alloc_block(buffer_size));
  if (buffer == nullptr) return report_error(context, err_out_of_memory);
  record.text = buffer;
  record.length = record_length;
  record.fill(' ');
  if (!window_.prepare(record_length)) return report_error(context, err_out_of_memory);
  // Record numbers are 32-bit: a table holding more records could not be read to its end.
  const int64_t length = file.length();
  if (length < 0) return -1;
  if (length > header_length_ && (length - header_length_) / record_length > INT32_MAX)
    return report_error(context, err_file_length, file, "The file holds more than 2147483647 records.");
  return 0;
}

int16_t DataFile::close() {
  CleanupGuard guard(context);
  guard.step(close_file());
  return guard.first_failure();
}

int16_t DataFile::close_file() {
  int16_t first_failure = 0;
  if (is_open()) {
    context->open_files.remove(this);
    first_failure = file.close();
  }
  if (record.text != nullptr) global_free_block(record.text);
  record.text = nullptr;
  record.length = 0;
  record.changed_mark = 0;
  window_.release();
  release_fields();
  alias.set_len(0);
  header_length_ = 0;
  null_flags_offset_ = 0;
  null_flags_width_ = 0;
  layout_ = TableLayout{};
  record_number_ = -1;
  return first_failure;
}

void DataFile::release_fields() {
  // The fields are given back before the array that holds their pointers is freed.
  for (int16_t i = 0; i < field_count_; ++i) fields_[i]->give_back();
  if (fields_ != nullptr) global_free_block(fields_);
  fields_ = nullptr;
  field_count_ = 0;
}

Field* DataFile::make_field(const FieldLayout& layout) { return make_field_from_layout(*this, layout); }

int16_t DataFile::flush_indexes() { return 0; }

// Under a pending error the answer is -1, which keeps it apart from the 0 of a table without
// fields.
int16_t DataFile::field_count() const { return context->error_code != 0 ? int16_t{-1} : field_count_; }

// Field numbers start at 1: with three fields, 1 to 3 are valid, and 0 or 4 gives null.
Field* DataFile::field(int16_t number) const {
  if (context->error_code != 0 || number < 1 || number > field_count_) return nullptr;
  return fields_[number - 1];
}

int16_t DataFile::field_number(const Str& name) const {
  if (context->error_code != 0) return -1;
  const char* text = name.ptr();
  if (text == nullptr) return -1;
  uint16_t length = name.len();
  while (length > 0 && text[length - 1] == ' ') --length;
  // A longer name matches none.
  if (length > max_field_name_length) return -1;
  FieldName sought;
  sought.assign(StrLen(text, length));
  sought.upper();
  for (int16_t i = 0; i < field_count_; ++i) {
    if (fields_[i]->name == sought) return static_cast<int16_t>(i + 1);
  }
  return -1;
}

Field* DataFile::field_by_name(const Str& name) {
  const int16_t number = field_number(name);
  if (number > 0) return fields_[number - 1];
  // A missing name is an error only if the context asks for it; otherwise the caller just gets
  // null. A pending error is not overwritten.
  if (context->error_code == 0 && context->err_on_field_name != 0)
    report_error(context, err_field_name, name);
  return nullptr;
}

int32_t DataFile::record_count() {
  if (context->error_code != 0) return -1;
  // Without an open table the record length is 0, and the division below must not be reached.
  if (record.length == 0) return 0;
  const int64_t length = file.length();
  if (length < 0) return -1;
  // A file cut shorter than its header (by another program) holds no record.
  if (length < header_length_) return 0;
  // Record numbers are 32-bit: a longer file's records past the largest are out of reach.
  return static_cast<int32_t>(std::min<int64_t>((length - header_length_) / record.length, INT32_MAX));
}

// A forward walk goes through the window, other reads through the map or the file. After a jump to
// record 7, reading 8 fills the window, 9 is copied from it if held, and 12 discards it.
// record_number_ changes only on success, so after a failed read of 6 following 5, asking for 6
// again still counts as the next step.
int16_t DataFile::read_record(int32_t n) {
  if (context->error_code != 0) return -1;
  const int64_t offset = record_offset(n);
  if (offset < 0 || record.length == 0) {
    // Leaves an empty text in the buffer, so the characters of the previous record are not taken
    // for this one.
    if (record.text != nullptr) record.text[0] = '\0';
    return record_not_there();
  }
  // The window serves only the record right after the current one: any other record is read
  // afresh.
  const bool next_in_walk = n - 1 == record_number_;
  if (!next_in_walk) window_.forget();
  if (next_in_walk && !window_.holds(n) && window_.usable()) {
    uint16_t arrived = 0;
    const int16_t read = window_.fill(file, n, offset, arrived);
    if (read != 0) return read;
    if (!window_.holds(n)) {  // not one whole record: what arrived goes into the buffer
      // The NUL directly after the partial data ends the text there and hides what is left of the
      // previous record.
      std::memcpy(record.text, window_.record(n), arrived);
      record.text[arrived] = '\0';
      return record_not_there();
    }
  }
  if (window_.holds(n)) {
    std::memcpy(record.text, window_.record(n), record.length);
    record_number_ = n;
    return 0;
  }
  // A record away from the walk (a key-order step, a seek) usually comes whole from the map.
  if (file.read_mapped(offset, record.text, record.length)) {
    record_number_ = n;
    return 0;
  }
  // Goes in as the number of characters wanted and comes back as the number received; fewer means
  // that the file ends before or within this record.
  uint16_t arrived = record.length;
  const int16_t read = file.read_up_to(offset, record, arrived);
  if (read != 0) return read;
  if (arrived != record.length) return record_not_there();
  record_number_ = n;
  return 0;
}

void DataFile::take_record(int32_t n, const char* bytes) {
  std::memcpy(record.text, bytes, record.length);
  record_number_ = n;
}

// Touches neither the record buffer nor record_number_, so it does not disturb a walk; numbers
// below 1 are ignored.
void DataFile::prefetch_record(int32_t n) const {
  const int64_t offset = record_offset(n);
  if (offset >= 0) file.prefetch(offset, record.length);
}

// Widening before the multiplication keeps large tables from overflowing 32 bits. With a header of
// 97 and records of 20, record 3 starts at 2 * 20 + 97 = 137. There is no upper check; a number
// past the end shows up as a short read.
int64_t DataFile::record_offset(int32_t n) const {
  return n < 1 ? -1 : (static_cast<int64_t>(n) - 1) * record.length + header_length_;
}

// The context decides whether a missing record is a plain result or an error; once reported as an
// error, it blocks further reads while it stays set.
int16_t DataFile::record_not_there() {
  if (context->err_on_go_past_end == 0) return res_no_entry;
  return report_error(context, err_reading_file, file);
}

DataFile* DataFile::find_data_file(DbContext* context, const Str& name) {
  if (context->error_code != 0) return nullptr;
  Str10 sought;
  // An alias is a bare file name of at most 10 characters.
  if (name.len() > sought.len_max() || sought.assign(name) != 0) return nullptr;
  sought.upper();
  for (OpenDataFile* open = context->open_files.first(); open != nullptr;
       open = context->open_files.next(open)) {
    auto* data_file = static_cast<DataFile*>(open);
    if (data_file->alias == sought) return data_file;
  }
  return nullptr;
}

}  // namespace vx
