// The header of a table of the dBase/FoxPro family, read into its layout: which dialect wrote
// it, where each field lies in a record and how its bytes are read. The data file and the
// integrity check both read a header through here, so that they agree on every table.
//
// The fixed header (little-endian, unsigned):
//   0   1  version byte: names the dialect (table below); any other byte is refused
//   1   3  date of last update (year since 1900, month, day)
//   4   4  record count (the data file counts from the file length instead)
//   8   2  header length H: everything before record 1
//   10  2  record length R: the deletion flag and every field, hidden ones included
//   28  1  table flags (Visual FoxPro: 0x02 the table has a memo file)
//   29  1  language driver: names the code page of the text
//   dBase 7 only: 32..63 the language driver's name (ASCII, zero-padded), 64..67 reserved, so
//   its descriptors start at 68; every other dialect's start at 32.
//
// Version bytes:
//   0x02 FoxBASE             0xFB FoxBASE with memo (.FPT)
//   0x03 dBase III           0x83 dBase III with memo (.DBT, dBase III form)
//   0x43 0x63 dBase IV SQL table and system table, without memo
//   0x7B 0x8B 0x8E 0xCB dBase IV with memo (.DBT, dBase IV form); 0x05 dBase V
//   0x04 dBase IV with 32-byte descriptors, or dBase 7 with 48-byte ones (whichever layout
//        the header holds; dBase 7 when both would do)
//   0x8C dBase 7 with memo (.DBT, dBase IV form)
//   0x84 the bits of a level-4 table with a .DBT (Perl's XBase writes it): dBase IV with memo
//        (.DBT, dBase IV form) with 32-byte descriptors, dBase 7 with 48-byte ones
//   0xF5 FoxPro 2 with memo (.FPT)
//   0x30 0x31 0x32 Visual FoxPro (0x31 with autoincrement fields, 0x32 with varchar and
//        varbinary fields); memo file .FPT
// Any other byte is refused: its layout and its memo file's form are not known.
//
// A 32-byte descriptor:
//   0..10 name, zero-padded (at most 10 characters count)   11 type letter
//   12..15 the field's place in the record (FoxPro; not trusted: places come from the widths)
//   16 width   17 decimals; for "C" the width's high byte instead (width + 256 x byte 17)
//   18 Visual FoxPro field flags: 0x01 system (hidden) field, 0x02 may hold null, 0x04 binary,
//      0x0C autoincrement   19..22 next autoincrement value (u32)   23 autoincrement step
// A 48-byte descriptor (dBase 7):
//   0..31 name, zero-padded   32 type letter   33 width   34 decimals
//   37 production index flag   40..43 next autoincrement value (u32)
// The descriptors end with a byte 13 at the start of a slot; an area that holds whole slots
// up to H needs none. Visual FoxPro keeps its 263-byte database backlink after the byte 13,
// and dBase 7 its field properties: both lie inside H and are not read.
//
// Field types and how their bytes read, by dialect:
//   C text; N F decimal text; D CCYYMMDD text; L one letter; M memo block number    (all)
//   dBase 7:  I + 4-byte integer, big-endian with the sign bit flipped, and O 8-byte double,
//             big-endian with the sign bit flipped when positive and every bit when negative
//             (so that bytes sort as numbers); @ timestamp, a big-endian double of milliseconds
//             counted from the day before 0001-01-01 (2000-08-16 17:21:41.310 is
//             42 CC B2 0E 03 40 DF 00); B G memo blocks
//   dBase IV and V: B G memo blocks
//   FoxPro 2: G P memo blocks
//   Visual FoxPro: I 4-byte integer; B 8-byte double; Y currency (int64 in ten-thousandths);
//             T datetime (u32 Julian day, u32 milliseconds since midnight); V varchar;
//             Q varbinary; G P W memo blocks; M G P W hold 4-byte block numbers; 0 the
//             hidden _NullFlags field
// A letter the dialect does not hold is refused, as is a binary field of another width.
//
// _NullFlags: one bit (from bit 0 of its first byte) per field that may hold null, and one per
// varchar or varbinary field, in field order; a varchar or varbinary field that may also hold
// null has its length bit first, its null bit next. A null bit set: the value is null. A length
// bit set: the value is shorter than the field, its length in the field's last byte.
//
// Invariants of a layout read without error: H and R lie as stated; the descriptors lie inside
// H; R = 1 + the sum of the widths, so every field lies inside the record; every null and
// length bit lies inside _NullFlags.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

enum class TableDialect : uint8_t { foxbase, dbase3, dbase4, dbase7, foxpro2, visual_foxpro };

enum class MemoDialect : uint8_t { none, dbase3, dbase4, foxpro };

// How a field's stored bytes are read. The first four are text as stored (writers take them
// first, in this order).
enum class FieldCodec : uint8_t {
  text,         // C: characters
  decimal,      // N F: a decimal number as text
  date,         // D: CCYYMMDD
  logical,      // L: one letter
  memo,         // M: the block number of a text in the memo file
  blob,         // B G P W (as memos): the block number of bytes in the memo file
  int32_le,     // I (Visual FoxPro)
  int32_flipped,  // I + (dBase 7): big-endian, sign bit flipped
  double_le,    // B (Visual FoxPro)
  double_flipped,  // O (dBase 7): big-endian, sign bit flipped when positive, all bits when not
  currency,     // Y: int64 ten-thousandths
  datetime,     // T: u32 Julian day, u32 milliseconds
  timestamp,    // @ (dBase 7): big-endian double, milliseconds since 0001-01-01 less one day
  varchar,      // V: characters, shorter when the length bit says so
  varbinary,    // Q: bytes, shorter when the length bit says so
  null_flags,   // 0: the hidden _NullFlags
};

// The broad kind of value a codec gives, for those that format or compare values.
enum class ValueKind : uint8_t { text, number, date, datetime, logical, memo, blob };

ValueKind kind_of(FieldCodec codec);

struct FieldLayout {
  std::string name;  // as stored, up to the first zero byte
  char type = 0;     // upper case
  uint16_t width = 0;
  uint8_t decimals = 0;
  uint8_t flags = 0;     // Visual FoxPro field flags
  uint16_t offset = 0;   // inside the record; the deletion flag is at 0
  FieldCodec codec = FieldCodec::text;
  bool hidden = false;   // a system field (_NullFlags): in no listing
  int16_t null_bit = -1;    // its bit in _NullFlags, or -1
  int16_t length_bit = -1;  // varchar and varbinary: its length bit, or -1
  bool binary_block = false;  // a memo or blob field holding a 4-byte block number
  uint32_t autoincrement_next = 0;
  uint8_t autoincrement_step = 0;
};

struct TableLayout {
  uint8_t version = 0;
  TableDialect dialect = TableDialect::dbase3;
  MemoDialect memo = MemoDialect::none;  // the memo file's form when the table has memo fields
  uint16_t header_length = 0;
  uint16_t record_length = 0;
  uint32_t stated_record_count = 0;
  uint8_t language_driver = 0;
  std::string language_driver_name;  // dBase 7
  uint16_t descriptor_size = 32;
  uint16_t descriptors_at = 32;
  std::vector<FieldLayout> fields;  // every descriptor, hidden ones included, in file order
  int16_t null_flags_field = -1;    // index into fields of _NullFlags, or -1
};

// The fixed part every header has.
inline constexpr uint16_t table_fixed_header_size = 32;
inline constexpr uint16_t dbase7_fixed_header_size = 68;

// The version's dialect in words ("Visual FoxPro", "dBase IV with memo"); empty for a byte
// that names none.
std::string_view version_in_words(uint8_t version);
// The same for a table read: 0x04 is "dBase 7" when its descriptors are dBase 7's.
std::string_view version_in_words(const TableLayout& layout);
// Every version byte known, as the refusal lists them ("0x02, 0x03, ...").
std::string known_versions_text();

// Reads a header: header holds the file's first bytes, at least 32 and at most H of them (the
// whole header when the file has it). False with why (a one-line reason, naming the byte or the
// field) when the bytes are no header of a known dialect; code then is the engine's code for it
// (-200 not a data file, -220 field type, -230 record length).
bool read_table_layout(std::string_view header, TableLayout& layout, std::string& why, int16_t& code);

}  // namespace vx
