// A small writer of dBase III tables for tests and benchmarks.
//
// It lays a table out the way real xBase programs write it:
//   offset 0      version byte (3, or 131 for a table with memo fields)
//   offset 1..3   date of last update: year since 1900, month, day
//   offset 4..7   record count, little-endian
//   offset 8..9   header length H = 32 + 32 x fields + 2 (terminator 13, then a zero byte)
//   offset 10..11 record length R = 1 + sum of the field widths
//   offset 32     one 32-byte descriptor per field: name (11 bytes, zero-padded), type letter,
//                 4 unused bytes, width, decimals (for "C" the high byte of the width), 14 unused
//   offset H      the records, R bytes each: deletion flag (blank or "*") and the field values
//   after them    an end-of-file mark byte 26
// Values are given as text and laid into their width: numbers right-aligned, everything else
// left-aligned, blank-padded, cut when too long. Callers that need a malformed file take the
// image and change its bytes (put_u16, put_u32).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vx::test {

struct DbfField {
  std::string name;
  char type = 'C';
  int width = 10;
  int decimals = 0;
};

struct DbfRecord {
  std::vector<std::string> values;
  bool deleted = false;
};

struct DbfDate {
  int year_since_1900 = 126;
  int month = 12;
  int day = 22;
};

// The record length that the fields give (deletion flag included).
int dbf_record_length(const std::vector<DbfField>& fields);

// The header length the writer uses for that many fields.
int dbf_header_length(int field_count);

// The header and descriptors (H bytes) for a table of record_count records.
std::string dbf_header(const std::vector<DbfField>& fields, uint32_t record_count, uint8_t version = 3,
                       DbfDate date = {});

// One record laid out in its R bytes.
std::string dbf_record(const std::vector<DbfField>& fields, const DbfRecord& record);

// The whole file image: header, records, end-of-file mark.
std::string dbf_image(const std::vector<DbfField>& fields, const std::vector<DbfRecord>& records,
                      uint8_t version = 3, DbfDate date = {}, bool end_mark = true);

void put_u16(std::string& image, size_t offset, uint16_t value);
void put_u32(std::string& image, size_t offset, uint32_t value);

// Writes bytes to a file; false when it cannot.
bool write_bytes(const std::string& path, const std::string& bytes);

// Writes a large table record by record without holding it in memory: the header, then each
// add(), then finish() puts the end mark and the final record count.
class DbfStreamWriter {
 public:
  DbfStreamWriter(const std::string& path, std::vector<DbfField> fields, uint8_t version = 3);
  ~DbfStreamWriter();
  DbfStreamWriter(const DbfStreamWriter&) = delete;
  DbfStreamWriter& operator=(const DbfStreamWriter&) = delete;

  void add(const DbfRecord& record);
  bool finish();
  bool ok() const { return file_ != nullptr && !failed_; }

 private:
  std::FILE* file_ = nullptr;
  std::vector<DbfField> fields_;
  uint32_t count_ = 0;
  bool failed_ = false;
};

}  // namespace vx::test
