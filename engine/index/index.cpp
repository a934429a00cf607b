#include "engine/index/index.h"

#include <cstring>
#include <new>

#include "engine/base/cleanup_guard.h"
#include "engine/base/error.h"
#include "engine/base/mem_pool.h"
#include "engine/data/indexed_data_file.h"

namespace vx {

namespace {

// The byte range that stands for "the whole index" in the lock protocol of xBase programs.
constexpr int32_t lock_offset = 1000000000;
constexpr int32_t lock_length = 1000000000;

bool same_layout(const NtxHeader& a, const NtxHeader& b) {
  return a.signature == b.signature && a.item_size == b.item_size && a.key_size == b.key_size &&
         a.max_items == b.max_items && a.half == b.half;
}

}  // namespace

Index::Index(IndexedDataFile& data_file, const char* name) : Tag(data_file) {
  if (name != nullptr && open(name) != 0) {
    fatal_error(err_unexpected_parameter, "Index::Index-attempt to use non-created index");
  }
}

Index::~Index() { close(); }

Index* Index::create_group_owned(IndexedDataFile& data_file) {
  DbContext* context = data_file.context;
  void* unit = take_slot_unit(context->pool_slots[pool_slot_index], 5, sizeof(Index));
  if (unit == nullptr) {
    report_error(context, err_out_of_memory);
    return nullptr;
  }
  Index* index = new (unit) Index(data_file);
  index->group_owned_ = 1;
  return index;
}

int16_t Index::close_with_data_file() {
  const int16_t result = close();
  if (group_owned_ != 0) {
    DbContext* context = context_;
    this->~Index();
    give_unit(context->pool_slots[pool_slot_index], this);
  }
  return result;
}

int16_t Index::open(const char* name) { return open(StrPtr(name)); }

int16_t Index::open(const Str& name) {
  if (context_->error_code != 0) return -1;
  const int16_t closed = close();
  if (closed != 0) return closed;
  // A name that cannot be taken (an empty one) is reported as a file that cannot be opened:
  // a silent failure would look like success to a caller that tests the error code.
  if (file_.set_name(name) != 0 || file_.apply_extension("NTX", false) != 0) {
    return report_error(context_, err_opening_file, "File Name:", name);
  }
  if (name_.len() == 0) {
    file_.split_name(name_, false, false);
    name_.upper();  // a tag name is compared, like an alias
  }
  const int16_t opened = file_.open();
  if (opened != 0) return opened;
  data_file_->indexes.add(this);
  data_file_->select_index(this);
  const int16_t result = open_checked();
  return result == 0 ? 0 : fail_open(result);
}

int16_t Index::fail_open(int16_t code) {
  // The report has been made; closing keeps it and takes the index out of its data file's
  // indexes, so nothing walks a tree whose header or key was refused.
  close();
  return code;
}

int16_t Index::report_too_short() {
  return report_error(context_, err_reading_file, "File Name:", file_, short_file_text);
}

int16_t Index::read_header(uint8_t (&bytes)[ntx_header_bytes]) {
  StrLen target(reinterpret_cast<char*>(bytes), ntx_header_bytes);
  return file_.read_at(header_position_, target);
}

int16_t Index::open_checked() {
  uint8_t bytes[ntx_header_bytes + ntx_expression_bytes + 1] = {};
  StrMax target(reinterpret_cast<char*>(bytes), 0, ntx_header_bytes + ntx_expression_bytes);
  uint16_t count = ntx_header_bytes + ntx_expression_bytes;
  if (file_.read_up_to(0, target, count) != 0) return -1;
  if (count < ntx_header_bytes) return report_too_short();

  header_position_ = 0;
  key_type_ = 0;
  header_ = decode_ntx_header(bytes);
  if (!check_ntx_header(header_)) {
    return report_error(context_, err_not_index_file, file_);
  }
  file_length_ = file_.length();
  if (file_length_ < 0) return -1;
  // Past 4 GiB, blocks lie where no 32-bit offset of the format can point.
  if (file_length_ > ntx_max_file_length) return report_error(context_, err_not_index_file, file_);

  if (count < ntx_header_bytes + ntx_expression_bytes) return report_too_short();
  // The text ends at its first NUL; what follows is padding.
  const char* text = reinterpret_cast<const char*>(bytes + ntx_header_bytes);
  const auto length = static_cast<uint16_t>(strnlen(text, ntx_expression_bytes));
  if (expression_.source().assign(StrLen(text, length)) != 0) {
    return report_error(context_, err_out_of_memory);
  }
  expression_.source().trim();
  // No key expression: nothing could make a key, and the index is no index.
  if (expression_.source().len() == 0) return report_error(context_, err_not_index_file, file_);
  expression_.clear_code();
  const int16_t bound = bind_key_expression();
  if (bound != 0) return bound;

  block_pool_ =
      acquire_pool(context_->block_pool_initial, sizeof(BlockBuffer), context_->block_pool_growth, false);
  if (block_pool_ == nullptr) return report_error(context_, err_out_of_memory);
  return 0;
}

int16_t Index::bind_key_expression() {
  // The expression was bound to the data file when the tag was made. It compiles now, against
  // the table's fields: a failure there, or a key that does not fit the index, is the index's
  // or the table's, so its message names both.
  const MessageNote table_note("Data File:", data_file_->file.view());
  StrAlloc key(context_);
  int16_t type = 0;
  {
    const MessageNote index_note("Index File:", file_.view());
    type = expression_.key_value(key);
  }
  if (type < 0) return -1;
  if (type != 'C' && type != 'c' && type != 'd') {
    return report_error(context_, err_unexpected_info, "Invalid key type in index file", file_);
  }
  if (key.len() != header_.key_size) {
    return report_error(context_, err_not_index_file, file_);
  }
  key_type_ = type;
  return 0;
}

int16_t Index::close() {
  CleanupGuard guard(context_);
  guard.step(unlock_index());
  release_blocks();
  release_pool(block_pool_);
  block_pool_ = nullptr;
  if (is_open()) {
    // The selection moves to the index opened before this one.
    data_file_->indexes.remove(this);
    guard.step(file_.close());
  }
  // A reopened index takes the name of its new file.
  name_.set_len(0);
  return guard.first_failure();
}

int16_t Index::lock_index() {
  if (context_->error_code != 0) return -1;
  if (locked_ != 0) return 0;
  const int16_t granted = file_.lock(lock_offset, lock_length);
  if (granted != 0) return granted;
  if (version_check() != 0) return -1;
  locked_ = 1;
  return 0;
}

int16_t Index::unlock_index() {
  if (locked_ == 0) return 0;
  header_.root = -1;
  locked_ = 0;
  return file_.unlock(lock_offset, lock_length);
}

int16_t Index::version_check() {
  uint8_t bytes[ntx_header_bytes];
  if (read_header(bytes) != 0) return -1;
  const NtxHeader fresh = decode_ntx_header(bytes);
  if (!same_layout(fresh, header_)) return file_.report_read_failure();
  header_ = fresh;
  const int32_t version = fresh.version;  // sign-extended, as it is remembered
  if (version == remembered_version_) return 0;
  // Another program changed the file: no cached block can be trusted, and it may have grown.
  remembered_version_ = version;
  release_blocks();
  file_length_ = file_.length();
  return file_length_ < 0 ? -1 : 0;
}

}  // namespace vx
