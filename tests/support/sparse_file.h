// Files of gigabytes that take almost no disk space, for tests of tables and indexes past 2 GiB:
// only the pieces given hold data, the rest of the length is a hole that reads as zero bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

struct FilePiece {
  int64_t offset = 0;
  std::string bytes;
};

// Writes a file of `length` bytes holding the pieces. False, with the reason, when the file
// cannot be made or the file system stores its holes (a test then skips rather than fill a disk).
bool write_sparse_file(const std::string& path, int64_t length, const std::vector<FilePiece>& pieces,
                       std::string& why);

// The header and blocks of an NTX image with every block after the header moved `delta` bytes
// further into the file (a multiple of 1024): the root and every child offset follow.
std::vector<FilePiece> ntx_blocks_moved(const std::string& image, int64_t delta);

// A table of `record_count` records of ID N 10, NAME C 10, FILL C 59 (80 bytes a record) as
// pieces: the header, the records named in `records` (their ID is their record number, their
// NAME the given text) and the end-of-file mark; every other record is a hole. Its length.
int64_t sparse_table(int64_t record_count, const std::vector<std::pair<int64_t, std::string>>& records,
                     std::vector<FilePiece>& pieces);

}  // namespace vx::test
