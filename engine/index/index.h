// An open NTX index file: its header checked, its key expression bound to the data file, and
// the lock-and-version protocol that every walk of its tree runs first.
//
// Lifecycle: closed after construction and after `close`; open after a successful `open`. An
// open that fails after the file was opened closes the index again, so a half-opened index is
// never left among its data file's indexes for a walk to use. While open, the index is
// unlocked or locked: its first tree operation locks it, which re-reads the 22-byte header and
// drops every cached block when the version counter differs from the one it remembers;
// `unlock_index` (from `close`, and from the data file's `flush_indexes`) unlocks it and makes
// the root unknown, so the next descent reads the root offset again. A re-read header whose
// layout differs from the one checked at `open` makes the index unusable (reported as a read
// failure) instead of letting the walk read blocks with sizes nobody checked.
//
// The key forms: "C" the characters, "d" CCYYMMDD, "c" the number as zero-filled text with
// negative numbers mirrored (92 - c). A logical key has no key form: such an index is refused
// with -910 "Unexpected Information", "Invalid key type in index file".
#pragma once

#include <cstdint>

#include "engine/index/tag.h"

namespace vx {

class IndexedDataFile;

class Index : public Tag {
 public:
  // With a name the file is opened at once; an index that cannot be made ends the program.
  explicit Index(IndexedDataFile& data_file, const char* name = nullptr);
  ~Index() override;

  // Closes what was open, then opens the named file (extension "NTX" unless it has one):
  // 0, -1, -310, -910, -920, or what the file's open returned (res_no_open when
  // err_on_open is off).
  int16_t open(const char* name);
  int16_t open(const Str& name);
  // 0 or the first failure met; always leaves the index closed and reusable.
  int16_t close();
  bool is_open() const { return file_.handle != -1; }

  int16_t lock_index() override;
  int16_t unlock_index();
  int16_t version_check();

  int16_t flush_index() override { return unlock_index(); }
  int16_t close_with_data_file() override;

  // An index that an index group made lives in the context's pool of Index objects.
  static Index* create_group_owned(IndexedDataFile& data_file);
  bool group_owned() const { return group_owned_ != 0; }

 private:
  int16_t open_checked();
  // -70 for a file too short for its header and key expression.
  int16_t report_too_short();
  int16_t read_header(uint8_t (&bytes)[ntx_header_bytes]);
  int16_t bind_key_expression();
  int16_t fail_open(int16_t code);

  int16_t group_owned_ = 0;
  int16_t locked_ = 0;
  int32_t remembered_version_ = 0;
};

}  // namespace vx
