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

#include <cstdint>
#include <string>

#include "engine/check/check_progress.h"
#include "engine/check/check_report.h"

namespace vx::check {

struct TableFacts {
  bool opened = false;        // the file could be read at all
  bool layout_sound = false;  // header, descriptors and record length can be trusted
  int64_t whole_records = 0;  // the records the file's length holds
};

// Checks the table at path (as resolved by the caller) into the report's current file; stops
// early when the pacer is told to stop.
TableFacts check_table(const std::string& path, CheckReport& report, CheckPacer& pacer);

}  // namespace vx::check
