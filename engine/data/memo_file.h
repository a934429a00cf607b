// The memo texts of a table (.DBT or .FPT), read only.
//
// A memo field (type M) holds the number of the memo's first block, counted from 0 at the start
// of the memo file; blanks or 0 mean the record has no memo. dBase and FoxPro 2 write the number
// as right-aligned ASCII digits (width 10); Visual FoxPro (version bytes 0x30 to 0x32) as a
// 4-byte little-endian integer (width 4).
//
// Formats (the header is the start of the file; no memo starts inside it):
//   dBase III .DBT  blocks of 512 bytes; header block 0: u32 LE next free block (not used). A
//                   memo is the bytes from the start of its block up to the first byte 26
//                   (0x1A); a file that ends before the mark was cut inside the memo.
//   dBase IV .DBT   header block 0: u32 LE next free block (not used); at 20, u16 LE block size
//                   (0 taken as 512). A memo starts with FF FF 08 00 and a u32 LE length L that
//                   counts these 8 bytes; its text is the L - 8 bytes that follow.
//   FoxPro .FPT     512-byte header: u32 BE next free block (not used); at 6, u16 BE block size
//                   (at least 1). A memo starts with a u32 BE type (0 picture, 1 text, 2 object)
//                   and a u32 BE length L; its data are the L bytes that follow.
// Which format a table has comes from its version byte (table_layout.h) and the files present:
// FoxBASE, FoxPro and Visual FoxPro take the .FPT; dBase IV, V and 7 the .DBT in dBase IV form;
// dBase III a .DBT in dBase III form, else an .FPT. Memo (M) and blob fields (B G P W) alike
// name their blocks; a blob's bytes are read as a memo's. The memo file has
// the table's name and is found without regard to case.
//
// Invariants: every block number and length is checked against the file before anything is
// read: the memo starts after the header and inside the file, and its header and its text end
// inside the file. A memo that fails is damage: -70 "Reading File" with the memo file's name,
// and nothing past the file is read. A table without a memo file is no error: its memo values
// are unknown, and missing_file_warning() names the file it needs. A memo file that is there
// but cannot be opened (a directory, a FIFO) is reported as any file that does not open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/db_context.h"
#include "engine/base/disk_file.h"
#include "engine/data/data_file.h"

namespace vx {

enum class MemoFormat { dbase3, dbase4, foxpro };

// Where a memo lies in its file: the byte offset of its text and the text's length.
struct MemoExtent {
  int64_t offset = 0;
  uint32_t length = 0;
};

class MemoFile {
 public:
  explicit MemoFile(DbContext* context) : file_(context) {}
  ~MemoFile() { close(); }
  MemoFile(const MemoFile&) = delete;
  MemoFile& operator=(const MemoFile&) = delete;

  // Closes what was open, then opens the memo file of the open table. 0 when it is open;
  // res_no_open, reporting nothing, when the table has no memo field or no memo file is
  // there; negative after reporting a memo file that does not open or has a damaged header
  // (the memo file is then closed).
  int16_t open_for(const DataFile& data);
  // After open_for found no memo file for a table with memo fields: the warning that names the
  // file the table needs (one line). Empty otherwise.
  std::string missing_file_warning() const;
  // Opens the named file in the given format; binary_numbers: memo fields hold 4-byte numbers.
  // A file that is not there gives res_no_open; otherwise as open_for.
  int16_t open(const char* name, MemoFormat format, bool binary_numbers = false);
  // 0 when already closed.
  int16_t close();

  bool is_open() const { return file_.handle != -1; }
  MemoFormat format() const { return format_; }
  uint32_t block_size() const { return block_size_; }
  // The memo file's name, as the engine's messages give it.
  const DiskFile& file() const { return file_; }

  // The block that a memo field's stored characters name: 0 when they name none (blanks or 0),
  // -1 when they are no block number at all (damage the caller reports as it sees fit).
  int64_t block_of(std::string_view stored) const;

  // Where the memo that starts at block lies: 0, or -1 after reporting damage.
  int16_t locate(uint32_t block, MemoExtent& extent);
  // The memo's text (its stored bytes) in text: 0, or -1 after reporting damage (text empty).
  int16_t read(uint32_t block, std::string& text);

 private:
  int16_t read_header();
  // Reads count bytes at offset into target (appended); false after reporting a failed read.
  bool read_bytes(int64_t offset, uint32_t count, std::string& target);
  // dBase III: the text runs to the first byte 26 or the end of the file; it is appended to
  // text when that is given.
  int16_t scan_to_end_mark(int64_t offset, MemoExtent& extent, std::string* text);
  // The offset of the block where a memo starts: 0, or -1 after reporting a block that lies in
  // the header or past the end of the file.
  int16_t first_byte(uint32_t block, int64_t& offset);
  int16_t damaged();

  DiskFile file_;
  MemoFormat format_ = MemoFormat::dbase3;
  bool binary_numbers_ = false;
  uint32_t block_size_ = 512;
  int64_t file_length_ = 0;
  std::string missing_name_;  // the memo file a table with memo fields needs, when it is missing
};

}  // namespace vx
