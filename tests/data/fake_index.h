// An index for the data tests: the keys of one field of every record, kept sorted in memory,
// positioned and moved as a real index is. It stands in for the index layer so that movement in
// key order can be checked on its own.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/data/data_index.h"
#include "engine/data/indexed_data_file.h"

namespace vx::test {

class FakeIndex : public DataIndex {
 public:
  // The key of each record is the characters of field key_field (1-based). Keys are read from
  // the file when the index is made; records listed in `missing` get no entry.
  FakeIndex(IndexedDataFile& data_file, int16_t key_field, char key_type = 'C',
            std::vector<int32_t> missing = {});

  // Leaves the data file's indexes, as an index does when it closes.
  ~FakeIndex() override { data_file_.indexes.remove(this); }

  // Joins the data file's indexes and becomes the selected one, as an index does when it opens.
  void attach();

  int16_t lock_index() override;
  int16_t top_entry() override;
  int16_t bottom_entry() override;
  int16_t past_last() override;
  int32_t entry_record() override;
  int32_t skip_entries(int32_t n) override;
  int32_t next_records(int32_t direction, int32_t highest_record, int32_t* records, int32_t most) override;
  // Its entries are in memory: there is nothing to read ahead.
  int32_t records_ahead(int32_t, int32_t*) override { return 0; }
  int16_t seek_key(const Str& key) override;
  int16_t seek_entry(const Str& key, int32_t record_number) override;
  char key_type() override { return key_type_; }
  int16_t record_key(Str& target) override;
  void text_to_key(Str& target, const Str& text) override;
  int16_t report_damage() override;
  int16_t flush_index() override;
  int16_t close_with_data_file() override;

  const std::vector<std::pair<std::string, int32_t>>& entries() const { return entries_; }
  int locks = 0;
  int flushes = 0;
  int closes = 0;
  int entry_seeks = 0;

 private:
  IndexedDataFile& data_file_;
  int16_t key_field_;
  char key_type_;
  std::vector<std::pair<std::string, int32_t>> entries_;
  long position_ = -1;  // -1 not positioned; entries_.size() past the last entry
};

}  // namespace vx::test
