#include "tests/support/dbf_writer.h"

#include <algorithm>
#include <cstring>

namespace vx::test {

namespace {

bool right_aligned(char type) { return type == 'N' || type == 'F'; }

std::string lay_into_width(const std::string& value, int width, char type) {
  std::string cell(static_cast<size_t>(width), ' ');
  const size_t n = std::min(value.size(), cell.size());
  if (right_aligned(type)) {
    cell.replace(cell.size() - n, n, value, value.size() - n, n);
  } else {
    cell.replace(0, n, value, 0, n);
  }
  return cell;
}

}  // namespace

int dbf_record_length(const std::vector<DbfField>& fields) {
  int length = 1;
  for (const DbfField& f : fields) length += f.width;
  return length;
}

int dbf_header_length(int field_count) { return 32 + 32 * field_count + 2; }

void put_u16(std::string& image, size_t offset, uint16_t value) {
  image[offset] = static_cast<char>(value & 0xff);
  image[offset + 1] = static_cast<char>(value >> 8);
}

void put_u32(std::string& image, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) image[offset + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

std::string dbf_header(const std::vector<DbfField>& fields, uint32_t record_count, uint8_t version,
                       DbfDate date) {
  const int header_length = dbf_header_length(static_cast<int>(fields.size()));
  std::string header(static_cast<size_t>(header_length), '\0');
  header[0] = static_cast<char>(version);
  header[1] = static_cast<char>(date.year_since_1900);
  header[2] = static_cast<char>(date.month);
  header[3] = static_cast<char>(date.day);
  put_u32(header, 4, record_count);
  put_u16(header, 8, static_cast<uint16_t>(header_length));
  put_u16(header, 10, static_cast<uint16_t>(dbf_record_length(fields)));
  size_t at = 32;
  for (const DbfField& f : fields) {
    std::memcpy(&header[at], f.name.data(), std::min<size_t>(f.name.size(), 11));
    header[at + 11] = f.type;
    if (f.type == 'C') {
      header[at + 16] = static_cast<char>(f.width & 0xff);
      header[at + 17] = static_cast<char>((f.width >> 8) & 0xff);
    } else {
      header[at + 16] = static_cast<char>(f.width);
      header[at + 17] = static_cast<char>(f.decimals);
    }
    at += 32;
  }
  header[at] = 13;
  return header;
}

std::string dbf_record(const std::vector<DbfField>& fields, const DbfRecord& record) {
  std::string bytes(1, record.deleted ? '*' : ' ');
  bytes.reserve(static_cast<size_t>(dbf_record_length(fields)));
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string value = i < record.values.size() ? record.values[i] : std::string();
    bytes += lay_into_width(value, fields[i].width, fields[i].type);
  }
  return bytes;
}

std::string dbf_image(const std::vector<DbfField>& fields, const std::vector<DbfRecord>& records,
                      uint8_t version, DbfDate date, bool end_mark) {
  std::string image = dbf_header(fields, static_cast<uint32_t>(records.size()), version, date);
  for (const DbfRecord& r : records) image += dbf_record(fields, r);
  if (end_mark) image += '\x1a';
  return image;
}

bool write_bytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

DbfStreamWriter::DbfStreamWriter(const std::string& path, std::vector<DbfField> fields, uint8_t version)
    : file_(std::fopen(path.c_str(), "wb")), fields_(std::move(fields)) {
  if (file_ == nullptr) return;
  const std::string header = dbf_header(fields_, 0, version);
  failed_ = std::fwrite(header.data(), 1, header.size(), file_) != header.size();
}

DbfStreamWriter::~DbfStreamWriter() {
  if (file_ != nullptr) finish();
}

void DbfStreamWriter::add(const DbfRecord& record) {
  if (!ok()) return;
  const std::string bytes = dbf_record(fields_, record);
  failed_ = std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size();
  ++count_;
}

bool DbfStreamWriter::finish() {
  if (file_ == nullptr) return false;
  bool good = !failed_ && std::fputc(0x1a, file_) != EOF;
  unsigned char count[4];
  for (int i = 0; i < 4; ++i) count[i] = static_cast<unsigned char>((count_ >> (8 * i)) & 0xff);
  good = good && std::fseek(file_, 4, SEEK_SET) == 0 && std::fwrite(count, 1, 4, file_) == 4;
  good = std::fclose(file_) == 0 && good;
  file_ = nullptr;
  failed_ = !good;
  return good;
}

}  // namespace vx::test
