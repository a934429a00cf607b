// Independent readers of the fixture files' bytes, so that the tests check vantorix-dump
// against what the files hold rather than against the engine it is built on.
//
// DBF: header length at 8, record length at 10, records from the header length on.
// NTX: root offset at 4, key size at 14; 1024-byte blocks: a 16-bit count, then 16-bit slot
// offsets; at each slot a 32-bit child offset, a 32-bit record number and the key. A branch
// holds count keys and count + 1 children; its key i follows the whole subtree of child i.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx::dump_test {

std::string read_whole_file(const std::string& path);

struct DbfFieldInfo {
  std::string name;
  char type = 0;
  int width = 0;
  int decimals = 0;
  int offset = 0;  // in the record; the deletion flag is at 0
};

struct DbfBytes {
  std::string image;
  std::vector<DbfFieldInfo> fields;
  uint16_t header_length = 0;
  uint16_t record_length = 0;
  int32_t record_count = 0;                  // whole records after the header
  std::string record(int32_t number) const;  // 1-based, with the deletion flag
  // The stored bytes of one field of one record.
  std::string value(int32_t number, const std::string& field_name) const;
  const DbfFieldInfo& field(const std::string& name) const;
};
DbfBytes read_dbf(const std::string& path);

struct StoredKey {
  std::string key;  // key size bytes, as stored
  int32_t record = 0;
};
// Every entry of the index in key order (leaf and branch keys alike).
std::vector<StoredKey> read_ntx_keys(const std::string& path);

// Leading and trailing blanks removed.
std::string trimmed(const std::string& text);

// Splits a line at a separator (no quoting).
std::vector<std::string> split(const std::string& line, char separator);

// Latin-1 bytes as UTF-8, for comparing stored bytes with output in code page ISO-8859-1.
std::string latin1_to_utf8(const std::string& bytes);

}  // namespace vx::dump_test
