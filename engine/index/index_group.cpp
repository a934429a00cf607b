#include "engine/index/index_group.h"

#include <new>
#include <string>
#include <string_view>

#include "engine/base/cleanup_guard.h"
#include "engine/base/error.h"
#include "engine/base/file_name.h"
#include "engine/base/little_endian.h"
#include "engine/base/mem_pool.h"
#include "engine/data/indexed_data_file.h"
#include "engine/index/index.h"

namespace vx {

IndexGroup::IndexGroup(IndexedDataFile& data_file)
    : context_(data_file.context), data_file_(&data_file), file_(data_file.context) {}

IndexGroup::~IndexGroup() {
  clear_names();
  close_file();
  // The names occupy units of this pool, so `clear_names` has to run before it.
  release_pool(name_pool_);
}

void IndexGroup::close_file() {
  CleanupGuard guard(context_);
  guard.step(file_.close());
}

IndexGroup* IndexGroup::create(IndexedDataFile& data_file) {
  DbContext* context = data_file.context;
  void* unit = take_slot_unit(context->pool_slots[pool_slot_index_group], 5, sizeof(IndexGroup));
  if (unit == nullptr) {
    report_error(context, err_out_of_memory);
    return nullptr;
  }
  return new (unit) IndexGroup(data_file);
}

void IndexGroup::destroy(IndexGroup* group) {
  if (group == nullptr) return;
  // The context is read out first, because the group's members cannot be used once its destructor
  // has run.
  DbContext* context = group->context_;
  group->~IndexGroup();
  give_unit(context->pool_slots[pool_slot_index_group], group);
}

void IndexGroup::clear_names() {
  while (Name* name = names_.remove_last()) {
    name->~Name();
    give_unit(name_pool_, name);
  }
}

int16_t IndexGroup::open_group(const Str* name) {
  const int16_t read = read_group(name);
  if (read != 0) return read;
  open_indexes();
  return 0;
}

int16_t IndexGroup::read_group(const Str* name) {
  if (context_->error_code != 0) return -1;
  clear_names();
  count_ = 0;
  const int16_t named = name != nullptr ? file_.set_name(*name) : file_.set_name(data_file_->file);
  if (named != 0 || file_.apply_extension("CGP", true) != 0) return -1;

  // A group file that is not there is none; one that is there and does not open (a directory,
  // a FIFO) is said to be so, as a table would be.
  const int16_t opened = file_.open_if_present();
  if (opened != 0) return opened;

  const int16_t read = read_names();
  close_file();
  if (read != 0 || context_->error_code != 0) return -1;
  return 0;
}

std::string IndexGroup::path_of(const Name& name) const {
  const std::string_view group_name = file_.view();
  const std::string_view text = name.text.view();
  std::string path;
  if (file_name_start(text) == 0) path.assign(group_name.substr(0, file_name_start(group_name)));
  path.append(text);
  return path;
}

std::vector<std::string> IndexGroup::index_paths() const {
  std::vector<std::string> paths;
  for (const Name* name = names_.first(); name != nullptr; name = names_.next(name))
    paths.push_back(path_of(*name));
  return paths;
}

int16_t IndexGroup::read_names() {
  uint8_t word[2] = {};
  StrLen word_target(reinterpret_cast<char*>(word), sizeof word);
  if (file_.read_at(0, word_target) != 0) return -1;
  const int32_t count = read_u16_le(word);
  const int32_t file_length = file_.length();
  if (file_length < 0) return -1;
  // Every entry takes its 2-byte length at least: a count or a name that the file's length
  // cannot hold is a damaged group file, whatever its size.
  if (2 + 2 * static_cast<int64_t>(count) > file_length) return file_.report_read_failure();
  int32_t offset = 2;
  if (name_pool_ == nullptr) name_pool_ = acquire_pool(3, sizeof(Name), 2, false);
  for (int32_t i = 0; i < count; ++i) {
    if (file_.read_at(offset, word_target) != 0) return -1;
    const uint16_t length = read_u16_le(word);
    offset += 2;
    // The sum is made in 64 bits so that it cannot overflow. With a single name of 5 characters
    // the file needs 9 bytes: `offset` is 4 after the length, and 4 + 5 is 9.
    if (static_cast<int64_t>(offset) + length > file_length) return file_.report_read_failure();
    void* unit = name_pool_ ? take_unit(name_pool_) : nullptr;
    if (unit == nullptr) return report_error(context_, err_out_of_memory);
    Name* entry = new (unit) Name(context_);
    // Listed before its text is filled, so that after a failure below `clear_names` still finds
    // and frees it.
    names_.add(entry);
    if (entry->text.set_len_max(length) != 0 || entry->text.set_len(length) != 0) {
      return report_error(context_, err_out_of_memory);
    }
    if (file_.read_at(offset, entry->text) != 0) return -1;
    if (entry->text.null_ensure() != 0) return report_error(context_, err_out_of_memory);
    offset += length;
    ++count_;
  }
  return 0;
}

void IndexGroup::open_indexes() {
  // A bare name is looked for next to the group file, not in the working directory.
  const MessageNote note("Named in Group File:", file_.view());
  for (Name* name = names_.first(); name != nullptr; name = names_.next(name)) {
    const std::string path = path_of(*name);
    Index* index = Index::create_group_owned(*data_file_);
    if (index == nullptr) return;
    index->open(path.c_str());
    // An index that did not open has reported why; it is of no use to its data file.
    if (!index->is_open()) index->close_with_data_file();
  }
}

}  // namespace vx
