/*
 * Makes very large test files out of a few written pieces. ntx_blocks_moved and sparse_table only
 * compute pieces in memory, as pairs of offset and bytes; write_sparse_file then puts them on
 * disk. The table's pieces are appended to the caller's list, and the length it returns is the one
 * to give to the writer.
 */
#include "tests/support/sparse_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/little_endian.h"
#include "tests/support/dbf_writer.h"

namespace vx::test {

bool write_sparse_file(const std::string& path, int64_t length, const std::vector<FilePiece>& pieces,
                       std::string& why) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) {
    why = std::string("cannot create ") + path + ": " + std::strerror(errno);
    return false;
  }
  // Setting the length first makes the whole file one hole; the pieces then fill in only their own
  // ranges.
  bool written = ::ftruncate(fd, length) == 0;
  if (!written) why = std::string("cannot make a file of that length: ") + std::strerror(errno);
  for (const FilePiece& piece : pieces) {
    if (!written) break;
    written = ::pwrite(fd, piece.bytes.data(), piece.bytes.size(), piece.offset) ==
              static_cast<ssize_t>(piece.bytes.size());
    if (!written) why = std::string("cannot write into it: ") + std::strerror(errno);
  }
  struct stat status;
  // st_blocks counts units of 512 bytes. When more than half the length is really allocated, the
  // holes have been stored as data.
  if (written && ::fstat(fd, &status) == 0 && status.st_blocks * 512 > length / 2) {
    written = false;
    why = "the file system does not keep sparse files";
  }
  ::close(fd);
  if (!written) ::unlink(path.c_str());
  return written;
}

std::vector<FilePiece> ntx_blocks_moved(const std::string& image, int64_t delta) {
  constexpr size_t block = 1024;
  // The sum is made in 64 bits and then cut to the 32 bits an NTX offset has, so moved offsets
  // must stay below 4 GiB.
  auto moved = [&](uint32_t offset) { return static_cast<uint32_t>(offset + delta); };
  std::vector<FilePiece> pieces;
  std::string header = image.substr(0, block);
  put_u32(header, 4, moved(read_u32_le(reinterpret_cast<const uint8_t*>(&header[4]))));
  pieces.push_back({0, header});
  for (size_t at = block; at + block <= image.size(); at += block) {
    std::string bytes = image.substr(at, block);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint16_t count = read_u16_le(data);
    const auto slot = [&](int item) { return static_cast<size_t>(read_u16_le(data + 2 + 2 * item)); };
    // The loop takes count + 1 items, because a branch has one more child than keys: two keys,
    // three children.
    if (read_u32_le(data + slot(0)) != 0) {  // a branch: every child moves
      for (int item = 0; item <= count; ++item)
        put_u32(bytes, slot(item), moved(read_u32_le(data + slot(item))));
    }
    pieces.push_back({static_cast<int64_t>(at) + delta, bytes});
  }
  return pieces;
}

int64_t sparse_table(int64_t record_count, const std::vector<std::pair<int64_t, std::string>>& records,
                     std::vector<FilePiece>& pieces) {
  const std::vector<DbfField> fields{{"ID", 'N', 10}, {"NAME", 'C', 10}, {"FILL", 'C', 59}};
  const int64_t header_length = dbf_header_length(static_cast<int>(fields.size()));
  const int64_t record_length = dbf_record_length(fields);
  pieces.push_back({0, dbf_header(fields, static_cast<uint32_t>(record_count))});
  for (const auto& [number, name] : records) {
    // Record numbers start at 1, so record 3 lies two record lengths after the header.
    pieces.push_back({header_length + (number - 1) * record_length,
                      dbf_record(fields, {{std::to_string(number), name, "x"}})});
  }
  const int64_t end = header_length + record_count * record_length;
  pieces.push_back({end, std::string(1, '\x1a')});
  return end + 1;
}

}  // namespace vx::test
