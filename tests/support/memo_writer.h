// A small writer of memo files for tests, in the three layouts tables use:
//   dBase III .DBT  512-byte blocks; block 0 the header (u32 LE next free block); each memo
//                   from the start of a block, ended by two bytes 26
//   dBase IV .DBT   header block 0: u32 LE next free block, at 20 a u16 LE block size; each
//                   memo starts a block with FF FF 08 00 and a u32 LE length counting those 8
//   FoxPro .FPT     512-byte header: u32 BE next free block, at 6 a u16 BE block size; each
//                   memo starts a block with a u32 BE type (1, text) and a u32 BE length
// Memos follow one another, each starting at the next free block; the file ends with the last
// memo's last block (the dBase III writer leaves it short, as real writers do).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

enum class MemoLayout { dbase3, dbase4, foxpro };

struct MemoImage {
  std::string bytes;
  std::vector<uint32_t> blocks;  // the first block of each memo, in the order given
};

// block_size: ignored for dBase III (always 512).
MemoImage memo_image(MemoLayout layout, const std::vector<std::string>& memos, uint32_t block_size = 512);

// The text a memo field stores for a block number: right-aligned in 10 characters, or blanks
// for 0 (no memo).
std::string memo_field_text(uint32_t block);

}  // namespace vx::test
