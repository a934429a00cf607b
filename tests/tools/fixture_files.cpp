#include "tests/tools/fixture_files.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace vx::dump_test {

namespace {

uint32_t u16_at(const std::string& bytes, size_t offset) {
  if (offset + 2 > bytes.size()) throw std::runtime_error("offset out of file");
  return static_cast<unsigned char>(bytes[offset]) | static_cast<unsigned char>(bytes[offset + 1]) << 8;
}

uint32_t u32_at(const std::string& bytes, size_t offset) {
  return u16_at(bytes, offset) | u16_at(bytes, offset + 2) << 16;
}

}  // namespace

std::string read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string DbfBytes::record(int32_t number) const {
  return image.substr(header_length + static_cast<size_t>(number - 1) * record_length, record_length);
}

const DbfFieldInfo& DbfBytes::field(const std::string& name) const {
  for (const DbfFieldInfo& f : fields)
    if (f.name == name) return f;
  throw std::runtime_error("no field " + name);
}

std::string DbfBytes::value(int32_t number, const std::string& field_name) const {
  const DbfFieldInfo& f = field(field_name);
  return record(number).substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.width));
}

DbfBytes read_dbf(const std::string& path) {
  DbfBytes dbf;
  dbf.image = read_whole_file(path);
  dbf.header_length = static_cast<uint16_t>(u16_at(dbf.image, 8));
  dbf.record_length = static_cast<uint16_t>(u16_at(dbf.image, 10));
  dbf.record_count = static_cast<int32_t>((dbf.image.size() - dbf.header_length) / dbf.record_length);
  int offset = 1;
  for (size_t at = 32; at + 32 <= dbf.header_length && dbf.image[at] != 13; at += 32) {
    DbfFieldInfo field;
    field.name = dbf.image.substr(at, 11).c_str();
    field.type = dbf.image[at + 11];
    field.width = static_cast<unsigned char>(dbf.image[at + 16]);
    field.decimals = static_cast<unsigned char>(dbf.image[at + 17]);
    if (field.type == 'C') {
      field.width += 256 * field.decimals;
      field.decimals = 0;
    }
    field.offset = offset;
    offset += field.width;
    dbf.fields.push_back(field);
  }
  return dbf;
}

std::vector<StoredKey> read_ntx_keys(const std::string& path) {
  const std::string file = read_whole_file(path);
  const uint32_t root = u32_at(file, 4);
  const uint32_t key_size = u16_at(file, 14);
  std::vector<StoredKey> keys;
  std::function<void(uint32_t, int)> walk = [&](uint32_t block, int depth) {
    if (depth > 32 || block + 1024 > file.size()) throw std::runtime_error("bad block in " + path);
    const uint32_t count = u16_at(file, block);
    const bool leaf = u32_at(file, block + u16_at(file, block + 2)) == 0;
    for (uint32_t i = 0; i <= count; ++i) {
      const uint32_t item = block + u16_at(file, block + 2 + 2 * i);
      if (!leaf) walk(u32_at(file, item), depth + 1);
      if (i < count)
        keys.push_back({file.substr(item + 8, key_size), static_cast<int32_t>(u32_at(file, item + 4))});
    }
  };
  walk(root, 0);
  return keys;
}

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t end = line.find(separator, start);
    parts.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

std::string latin1_to_utf8(const std::string& bytes) {
  std::string utf8;
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      utf8.push_back(c);
    } else {
      utf8.push_back(static_cast<char>(0xC0 | b >> 6));
      utf8.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
  return utf8;
}

}  // namespace vx::dump_test
