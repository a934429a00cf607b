// A table of the dBase/FoxPro family (.DBF), read only.
//
// The header (version byte, header length H, record length R, the field descriptors of each
// dialect) is read by read_table_layout (table_layout.h), which refuses a version byte or a
// field type it does not know. Kept from it here: the version byte, date, record count and
// header length as read, the language driver (it names the code page of the text,
// table_code_page.h), the dialect, and every field but the hidden ones (_NullFlags), whose
// place is kept for the values' null bits. The record count the header states is not used:
// the count always comes from the file length.
//   H      R x count  records: record k (from 1) at H + (k - 1) x R, byte 0 the deletion flag
//              ("*" deleted, blank otherwise), then the field values in descriptor order
// Anything after the last whole record (an end-of-file mark 26) is ignored:
// count = (file length - H) / R, remainder dropped, computed afresh at every call.
//
// Invariants while open: H > 32 and the descriptors lie inside the file; R equals the sum of the
// widths plus 1 and is at most 65532, so R > 0 and every field's characters lie inside the record
// buffer; the buffer has R characters followed by at least one zero byte.
//
// The open checks refuse a damaged header with -200 "File is not a Data File" (or -70 "Reading
// File" when the header runs past the end of the file) before anything is computed from it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/db_context.h"
#include "engine/base/disk_file.h"
#include "engine/base/little_endian.h"
#include "engine/base/str.h"
#include "engine/data/field.h"
#include "engine/data/record_window.h"
#include "engine/data/table_layout.h"

namespace vx {

// The fixed part of the header, before the descriptors. It is also the smallest header length
// that can hold a field: a header of 32 bytes or less has no descriptor area.
inline constexpr uint16_t dbf_fixed_header_size = 32;
inline constexpr int dbf_version_at = 0;         // u8
inline constexpr int dbf_record_count_at = 4;    // u32
inline constexpr int dbf_header_length_at = 8;   // u16 H
inline constexpr int dbf_record_length_at = 10;  // u16 R
inline constexpr int dbf_language_driver_at = 29;
// The bytes kept as read (version, date, record count, header length): the parts of the fixed
// header that a program may want to show.
inline constexpr int dbf_kept_header_size = 10;

// The record buffer: R characters of the current record over a block of the data file. Its
// length is fixed; changed() sets the record-changed mark that movement settles.
class RecordBuffer : public StrLen {
 public:
  RecordBuffer() : StrLen(nullptr, 0) {}
  void changed() override { changed_mark = 1; }

  int16_t changed_mark = 0;
};

class DataFile : public OpenDataFile {
 public:
  // Bound to the context; with a name the file is opened at once.
  explicit DataFile(DbContext* context, const char* name = nullptr);
  virtual ~DataFile();
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;

  // Closes what was open, then opens the named file (default extension DBF); without a name the
  // previous name is opened again. 0, a negative code, or res_no_open when the file cannot be
  // opened and err_on_open is off. On any failure the data file is left closed.
  int16_t open(const char* name);

  // Virtual operations, in slot order.
  // Closes the file, gives back the fields and the record buffer; 0 or the first negative code
  // met. Every step runs even after a failure; a pending error is kept.
  int16_t close() override;
  // Creates the Field for one descriptor.
  virtual Field* make_field(const FieldLayout& layout);
  // Lets every open index write back and release its lock; nothing to do without indexes.
  virtual int16_t flush_indexes();

  bool is_open() const { return file.handle != -1; }

  // The number of fields, or -1 while the context holds an error.
  int16_t field_count() const;
  // The field with that 1-based number (the caller keeps it within 1 to field_count), or none
  // while the context holds an error.
  Field* field(int16_t number) const;
  // The 1-based number of the field with that name (case and trailing blanks do not matter),
  // or -1 (also while the context holds an error).
  int16_t field_number(const Str& name) const;
  // The field with that name; when there is none, -210 "Unrecognized Field Name" is reported
  // if err_on_field_name is on. None when not found.
  Field* field_by_name(const Str& name);

  // (file length - H) / R with the remainder dropped; 0 when the file holds no whole record
  // (or is closed); -1 on error.
  int32_t record_count();
  // Reads record n into the record buffer: 0, res_no_entry when it is not (wholly) in the file
  // and err_on_go_past_end is off, else -70 "Reading File" is reported.
  int16_t read_record(int32_t n);
  // Puts record n, its record_length() bytes copied by the caller from the file (on another
  // thread, in a batch), into the record buffer as read_record(n) would.
  void take_record(int32_t n, const char* bytes);
  // A hint that record n will soon be read (see DiskFile::prefetch); numbers outside the file
  // are ignored.
  void prefetch_record(int32_t n) const;
  // The number of the record in the buffer: -1 before the first read, count + 1 at end of file.
  int32_t record_number() const { return record_number_; }
  uint16_t header_length() const { return header_length_; }
  uint16_t record_length() const { return record.length; }
  // The record count the header states, as read: the file may hold fewer records (cut short)
  // or more (appended to by a program that had not yet updated the count).
  uint32_t header_record_count() const { return read_u32_le(reinterpret_cast<const uint8_t*>(header) + 4); }
  // The version byte, as read.
  uint8_t version() const { return static_cast<uint8_t>(header[0]); }
  // The language-driver byte, as read.
  uint8_t language_driver() const { return language_driver_; }
  // The dialect that wrote the table, the form of its memo file, and (dBase 7) the language
  // driver's name.
  TableDialect dialect() const { return layout_.dialect; }
  MemoDialect memo_dialect() const { return layout_.memo; }
  const std::string& language_driver_name() const { return layout_.language_driver_name; }
  // The version in words ("Visual FoxPro", "dBase IV with memo"); empty while closed.
  std::string_view version_in_words() const { return vx::version_in_words(layout_); }
  // The hidden _NullFlags field's bytes in a record: offset and width (0 when there is none).
  uint16_t null_flags_offset() const { return null_flags_offset_; }
  uint16_t null_flags_width() const { return null_flags_width_; }

  // The first open data file of the context whose alias is the name (upper-cased), or none.
  static DataFile* find_data_file(DbContext* context, const Str& name);

  RecordBuffer record;
  DiskFile file;
  Str10 alias;  // the bare file name, upper case; empty when it is longer than 10 characters
  DbContext* context;
  char header[dbf_kept_header_size] = {};  // version, date, record count, header length, as read

 protected:
  // The base part of close: leaves open_files, closes the file, gives back the buffer and the
  // fields. Returns the first failure; the caller has cleared the context's error code.
  int16_t close_file();

  int32_t record_number_ = -1;

 private:
  // Reads the fixed header and the descriptors, refusing a header or a descriptor area that
  // cannot be right, and builds the fields and the record buffer; the record length the header
  // states must be the one the fields add up to.
  int16_t read_structure();
  void release_fields();
  // A record that is not (wholly) in the file: res_no_entry, or -70 reported.
  int16_t record_not_there();
  // The file offset of record n; -1 for numbers below 1 (only a damaged index gives them).
  int64_t record_offset(int32_t n) const;

  RecordWindow window_;
  Field** fields_ = nullptr;
  int16_t field_count_ = 0;
  uint16_t header_length_ = 0;
  uint8_t language_driver_ = 0;
  TableLayout layout_;
  uint16_t null_flags_offset_ = 0;
  uint16_t null_flags_width_ = 0;
};

}  // namespace vx
