#include "engine/data/memo_file.h"

#include <algorithm>

#include "engine/base/cleanup_guard.h"
#include "engine/base/error.h"
#include "engine/base/little_endian.h"
#include "engine/base/str.h"

namespace vx {

namespace {

constexpr uint32_t dbase3_block_size = 512;
constexpr uint32_t foxpro_header_length = 512;
constexpr uint8_t end_mark = 0x1A;
constexpr uint32_t dbase4_memo_start = 0x0008FFFF;  // FF FF 08 00, read little-endian
constexpr uint32_t memo_header_length = 8;          // dBase IV and FoxPro alike
constexpr uint32_t read_chunk = 32768;

uint32_t read_u32_be(const char* bytes) {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes);
  return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

bool has_memo_field(const DataFile& data) {
  const int16_t count = data.field_count();
  for (int16_t i = 1; i <= count; ++i)
    if (data.field(i)->codec == FieldCodec::memo || data.field(i)->codec == FieldCodec::blob) return true;
  return false;
}

}  // namespace

int16_t MemoFile::open_for(const DataFile& data) {
  close();
  if (!data.is_open() || !has_memo_field(data)) return res_no_open;
  const bool binary = data.dialect() == TableDialect::visual_foxpro;
  struct Candidate {
    const char* extension;
    MemoFormat format;
  };
  Candidate candidates[2] = {{"DBT", MemoFormat::dbase3}, {"FPT", MemoFormat::foxpro}};
  int tries = 2;
  if (data.memo_dialect() == MemoDialect::foxpro) {
    candidates[0] = {"FPT", MemoFormat::foxpro};
    tries = 1;
  } else if (data.memo_dialect() == MemoDialect::dbase4) {
    candidates[0] = {"DBT", MemoFormat::dbase4};
    tries = 1;
  }
  for (int i = 0; i < tries; ++i) {
    if (file_.set_name(data.file) != 0 || file_.apply_extension(candidates[i].extension, true) != 0)
      return -1;
    if (i == 0) missing_name_.assign(file_.view());
    const int16_t opened = open(nullptr, candidates[i].format, binary);
    if (opened != res_no_open) {
      missing_name_.clear();
      return opened;
    }
  }
  return res_no_open;
}

std::string MemoFile::missing_file_warning() const {
  if (missing_name_.empty()) return {};
  return "The table's memo file " + missing_name_ + " is missing: its memo fields show no text.";
}

int16_t MemoFile::open(const char* name, MemoFormat format, bool binary_numbers) {
  if (name != nullptr) {
    close();
    if (file_.set_name(name) != 0) return -1;
  }
  // Only a memo file that is not there is no error; one that is there and cannot be read (a
  // directory, a FIFO) is said to be so.
  const int16_t opened = file_.open_if_present();
  if (opened != 0) return opened;
  format_ = format;
  binary_numbers_ = binary_numbers;
  const int32_t length = file_.length();
  if (length < 0) {
    close();
    return -1;
  }
  file_length_ = length;
  if (read_header() != 0) {
    close();
    return -1;
  }
  return 0;
}

int16_t MemoFile::read_header() {
  std::string header;
  switch (format_) {
    case MemoFormat::dbase3:
      block_size_ = dbase3_block_size;
      return 0;
    case MemoFormat::dbase4: {
      if (file_length_ < 22) return damaged();
      if (!read_bytes(0, 22, header)) return -1;
      const uint16_t size = read_u16_le(reinterpret_cast<const uint8_t*>(header.data() + 20));
      block_size_ = size == 0 ? dbase3_block_size : size;
      return 0;
    }
    case MemoFormat::foxpro: {
      if (file_length_ < 8) return damaged();
      if (!read_bytes(0, 8, header)) return -1;
      const auto* b = reinterpret_cast<const uint8_t*>(header.data());
      block_size_ = uint32_t{b[6]} << 8 | b[7];
      return block_size_ == 0 ? damaged() : int16_t{0};
    }
  }
  return damaged();
}

int16_t MemoFile::close() {
  file_length_ = 0;
  missing_name_.clear();
  CleanupGuard guard(file_.context);  // a damaged header closes the file with its error pending
  guard.step(file_.close());
  return guard.first_failure();
}

int16_t MemoFile::damaged() {
  file_.report_read_failure();
  return -1;
}

int64_t MemoFile::block_of(std::string_view stored) const {
  if (binary_numbers_ && stored.size() == 4)
    return read_u32_le(reinterpret_cast<const uint8_t*>(stored.data()));
  while (!stored.empty() && stored.front() == ' ') stored.remove_prefix(1);
  while (!stored.empty() && (stored.back() == ' ' || stored.back() == '\0')) stored.remove_suffix(1);
  int64_t block = 0;
  for (char c : stored) {
    if (c < '0' || c > '9' || block > UINT32_MAX / 10) return -1;
    block = block * 10 + (c - '0');
  }
  return block > UINT32_MAX ? -1 : block;
}

bool MemoFile::read_bytes(int64_t offset, uint32_t count, std::string& target) {
  const size_t start = target.size();
  target.resize(start + count);
  for (uint32_t done = 0; done < count;) {
    const auto piece = static_cast<uint16_t>(std::min(count - done, read_chunk));
    StrLen view(target.data() + start + done, piece);
    if (file_.read_at(offset + done, view) != 0) {
      target.resize(start);
      return false;
    }
    done += piece;
  }
  return true;
}

int16_t MemoFile::scan_to_end_mark(int64_t offset, MemoExtent& extent, std::string* text) {
  std::string chunk;
  int64_t length = 0;
  for (int64_t at = offset; at < file_length_;) {
    const auto piece = static_cast<uint32_t>(std::min<int64_t>(file_length_ - at, read_chunk));
    chunk.clear();
    if (!read_bytes(at, piece, chunk)) return -1;
    const size_t mark = chunk.find(static_cast<char>(end_mark));
    const size_t kept = mark == std::string::npos ? chunk.size() : mark;
    if (text != nullptr) text->append(chunk, 0, kept);
    length += static_cast<int64_t>(kept);
    if (mark != std::string::npos) break;
    at += piece;
    // A memo ends at its mark: the file's end before it means the file was cut inside the memo.
    if (at >= file_length_) return damaged();
  }
  extent.offset = offset;
  extent.length = static_cast<uint32_t>(length);  // a memo file is shorter than 2 GiB
  return 0;
}

int16_t MemoFile::first_byte(uint32_t block, int64_t& offset) {
  if (file_.context->error_code != 0 || !is_open()) return -1;
  offset = int64_t{block} * block_size_;
  const int64_t first_offset = format_ == MemoFormat::foxpro ? foxpro_header_length : block_size_;
  if (block == 0 || offset < first_offset || offset >= file_length_) return damaged();
  return 0;
}

int16_t MemoFile::locate(uint32_t block, MemoExtent& extent) {
  int64_t offset = 0;
  if (first_byte(block, offset) != 0) return -1;
  if (format_ == MemoFormat::dbase3) return scan_to_end_mark(offset, extent, nullptr);
  if (offset + memo_header_length > file_length_) return damaged();
  std::string header;
  if (!read_bytes(offset, memo_header_length, header)) return -1;
  const auto* bytes = reinterpret_cast<const uint8_t*>(header.data());
  uint32_t length = 0;
  if (format_ == MemoFormat::dbase4) {
    if (read_u32_le(bytes) != dbase4_memo_start) return damaged();
    length = read_u32_le(bytes + 4);
    if (length < memo_header_length) return damaged();
    length -= memo_header_length;
  } else {
    length = read_u32_be(header.data() + 4);
  }
  if (length > file_length_ - offset - memo_header_length) return damaged();
  extent.offset = offset + memo_header_length;
  extent.length = length;
  return 0;
}

int16_t MemoFile::read(uint32_t block, std::string& text) {
  text.clear();
  MemoExtent extent;
  if (format_ == MemoFormat::dbase3) {
    int64_t offset = 0;
    if (first_byte(block, offset) != 0) return -1;
    if (scan_to_end_mark(offset, extent, &text) == 0) return 0;
    text.clear();
    return -1;
  }
  if (locate(block, extent) != 0) return -1;
  return read_bytes(extent.offset, extent.length, text) ? int16_t{0} : int16_t{-1};
}

}  // namespace vx
