// The table half of the integrity check: a table of the dBase/FoxPro family read byte by byte,
// every fault a finding. Its header is read as the engine reads it (table_layout.h), so that a
// version byte or type letter the engine refuses is a fault here, and a dialect's own types
// (the binary numbers and datetimes of Visual FoxPro and dBase 7) are values of their kind.
//
// What a sound table holds (little-endian; the descriptors below are the 32-byte kind, dBase 7's
// are 48 bytes from offset 68):
//   0      version byte, one the dBase/FoxPro family writes (table_layout.h)
//   4      u32 record count N: the whole records the file holds
//   8      u16 header length H: 32 + 32 x fields + 1 at least (the terminator), inside the file
//   10     u16 record length R = 1 + the sum of the field widths
//   32     32-byte descriptors, ended by a byte 13 at the start of a slot (an area of exactly
//          H - 1 bytes of descriptors is ended by the header's end instead); each a name,
//          a type letter the dialect holds, a width (a date field 8 wide)
//   H      N records of R bytes, each a deletion flag (blank or "*") and its values: numbers
//          that read as numbers or are blank, dates CCYYMMDD that exist or are blank, logical
//          values among "TtFfYyNn?" or blank; asterisks in a number and 00000000 in a date are
//          nulls as shapefile writers leave them (memo block numbers are the memo reader's to
//          judge: see integrity_check.cpp)
// The offsets are the engine's names for them (engine/data/data_file.h, engine/data/field.h).
//   H+N*R  the end-of-file mark 26, and nothing after it; a file that ends without it gets the
//          note "missing end-of-file mark" among its facts, not a fault
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/check/check_progress.h"
#include "engine/check/check_report.h"

namespace vx::check {

struct TableFacts {
  bool opened = false;        // the file could be read at all
  bool layout_sound = false;  // header, descriptors and record length can be trusted
  int64_t whole_records = 0;  // the records the file's length holds
};

// Text fields looked through for bytes a code page has no character for, as the records are
// read: for each field, the first record that holds one, and that byte.
struct TextScan {
  std::array<bool, 256> undefined{};
  struct Field {
    int offset;  // in the record
    int width;
  };
  std::vector<Field> fields{};
  // Filled by the check, per field: the record (0: none) and the byte.
  std::vector<std::pair<int64_t, int>> first{};
  bool complete = false;  // every record was looked through
};

// Called once the table's layout is known sound, before the records are read: the scan to make
// of them, or none.
using PrepareTextScan = std::function<TextScan*()>;

// Checks the table at path (as resolved by the caller) into the report's current file; stops
// early when the pacer is told to stop. The records are checked on `threads` workers, stretch
// by stretch, and their findings added in record order, as one thread finds them.
TableFacts check_table(const std::string& path, CheckReport& report, CheckPacer& pacer, int threads = 1,
                       const PrepareTextScan& prepare_text_scan = {});

}  // namespace vx::check
