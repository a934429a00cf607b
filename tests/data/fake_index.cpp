#include "tests/data/fake_index.h"

#include <algorithm>

#include "engine/base/db_context.h"
#include "engine/base/error.h"

namespace vx::test {

FakeIndex::FakeIndex(IndexedDataFile& data_file, int16_t key_field, char key_type,
                     std::vector<int32_t> missing)
    : data_file_(data_file), key_field_(key_field), key_type_(key_type) {
  const int32_t count = data_file.record_count();
  for (int32_t n = 1; n <= count; ++n) {
    if (std::find(missing.begin(), missing.end(), n) != missing.end()) continue;
    data_file.read_record(n);
    entries_.emplace_back(std::string(data_file.field(key_field)->view()), n);
  }
  std::sort(entries_.begin(), entries_.end());
}

void FakeIndex::attach() {
  data_file_.indexes.add(this);
  data_file_.select_index(this);
}

int16_t FakeIndex::lock_index() {
  if (data_file_.context->error_code != 0) return -1;
  ++locks;
  return 0;
}

int16_t FakeIndex::top_entry() {
  if (lock_index() != 0) return -1;
  position_ = 0;
  return 0;
}

int16_t FakeIndex::bottom_entry() {
  if (lock_index() != 0) return -1;
  position_ = entries_.empty() ? 0 : static_cast<long>(entries_.size()) - 1;
  return 0;
}

int16_t FakeIndex::past_last() { return position_ >= static_cast<long>(entries_.size()) ? 1 : 0; }

int32_t FakeIndex::entry_record() {
  if (position_ < 0) return -2;
  return past_last() != 0 ? 0 : entries_[static_cast<size_t>(position_)].second;
}

int32_t FakeIndex::skip_entries(int32_t n) {
  if (lock_index() != 0) return -1;
  if (position_ < 0) position_ = 0;
  const long last = static_cast<long>(entries_.size()) - 1;
  if (last < 0) return 0;
  const long from = position_;
  const long target = std::clamp<long>(from + n, 0, last);
  position_ = target;
  // From past the last entry only a move back counts.
  return static_cast<int32_t>(n > 0 ? std::max<long>(0, target - from) : std::min<long>(0, target - from));
}

int32_t FakeIndex::next_records(int32_t direction, int32_t highest_record, int32_t* records, int32_t most) {
  int32_t written = 0;
  while (written < most && skip_entries(direction) == direction) {
    const int32_t record = entry_record();
    records[written++] = record;
    if (record < 1 || record > highest_record) break;
  }
  return written;
}

int16_t FakeIndex::seek_key(const Str& key) {
  if (lock_index() != 0) return -1;
  const std::string sought(key.view());
  position_ = 0;
  while (position_ < static_cast<long>(entries_.size()) &&
         entries_[static_cast<size_t>(position_)].first.substr(0, sought.size()) < sought) {
    ++position_;
  }
  if (past_last() != 0) return res_after;
  return entries_[static_cast<size_t>(position_)].first.compare(0, sought.size(), sought) == 0 ? 0
                                                                                               : res_after;
}

int16_t FakeIndex::seek_entry(const Str& key, int32_t record_number) {
  if (lock_index() != 0) return -1;
  ++entry_seeks;
  const auto found =
      std::find(entries_.begin(), entries_.end(), std::make_pair(std::string(key.view()), record_number));
  if (found == entries_.end()) return 1;
  position_ = found - entries_.begin();
  return 0;
}

int16_t FakeIndex::record_key(Str& target) {
  target.assign(*data_file_.field(key_field_));
  return key_type_;
}

void FakeIndex::text_to_key(Str& target, const Str& text) { target.assign(text); }

int16_t FakeIndex::report_damage() { return report_error(data_file_.context, err_reading_file, "FAKE.NTX"); }

int16_t FakeIndex::flush_index() {
  ++flushes;
  return 0;
}

int16_t FakeIndex::close_with_data_file() {
  ++closes;
  data_file_.indexes.remove(this);
  return 0;
}

}  // namespace vx::test
