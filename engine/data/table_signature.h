// Whether the first bytes of a file could be the header of an xBase table at all: the question
// to answer when a file fails to open as a table, so that a file of another kind (a text file
// renamed .dbf) is called what it is instead of a damaged table.
//
// The fixed header (data_file.h): byte 0 the version, bytes 8-9 the header length H, bytes
// 10-11 the record length R. A table of any of the dBase, FoxPro and Clipper family has a
// version byte of the family, H above 32 (room for a field) and R of at least 1 (the deletion
// flag). The test only names a file "no table"; a file it lets pass may still fail to open.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vx {

// The version bytes the family has written: dBase II to V, Visual Objects, FoxBASE, FoxPro and
// Visual FoxPro, each with and without a memo file.
bool is_table_version_byte(uint8_t version);

// Whether the file's first `length` bytes (all of them when the file is shorter than 32) fit
// the fixed header of some table format.
bool fits_a_table_header(const uint8_t* bytes, size_t length);

}  // namespace vx
