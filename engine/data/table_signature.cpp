#include "engine/data/table_signature.h"

#include "engine/base/little_endian.h"
#include "engine/data/table_layout.h"

namespace vx {

bool is_table_version_byte(uint8_t version) {
  if (!version_in_words(version).empty()) return true;  // a dialect the engine reads
  // Bytes of the family that the engine does not read: the open says so, naming the byte.
  switch (version) {
    case 0x07:  // Visual Objects
    case 0x87:  // Visual Objects with a memo file
    case 0xE5:  // Clipper SIX with a memo file
      return true;
    default:
      return false;
  }
}

bool fits_a_table_header(const uint8_t* bytes, size_t length) {
  if (length == 0 || !is_table_version_byte(bytes[0])) return false;
  if (length < 12) return true;  // too short to tell more: the open says it is cut short
  const uint16_t header_length = read_u16_le(bytes + 8);
  const uint16_t record_length = read_u16_le(bytes + 10);
  return header_length > 32 && record_length >= 1;
}

}  // namespace vx
