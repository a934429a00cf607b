#include "engine/data/table_signature.h"

#include "engine/base/little_endian.h"

namespace vx {

bool is_table_version_byte(uint8_t version) {
  switch (version) {
    case 0x02:  // dBase II, FoxBASE
    case 0x03:  // dBase III, FoxPro, Clipper: no memo
    case 0x04:  // dBase IV
    case 0x05:  // dBase V
    case 0x07:  // Visual Objects
    case 0x30:  // Visual FoxPro
    case 0x31:  // Visual FoxPro with an autoincrement field
    case 0x32:  // Visual FoxPro with varchar fields
    case 0x43:  // dBase IV SQL table
    case 0x63:  // dBase IV SQL system table
    case 0x83:  // dBase III with a memo file
    case 0x87:  // Visual Objects with a memo file
    case 0x8B:  // dBase IV with a memo file
    case 0x8E:  // dBase IV with an SQL table
    case 0xCB:  // dBase IV SQL table with a memo file
    case 0xE5:  // Clipper SIX with a memo file
    case 0xF5:  // FoxPro with a memo file
    case 0xFB:  // FoxBASE with a memo file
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
