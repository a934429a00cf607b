#include "tests/support/memo_writer.h"

#include <cstdio>

namespace vx::test {

namespace {

void put_le32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

void put_be32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * (3 - i)));
}

}  // namespace

MemoImage memo_image(MemoLayout layout, const std::vector<std::string>& memos, uint32_t block_size) {
  if (layout == MemoLayout::dbase3) block_size = 512;
  const uint32_t header_length = layout == MemoLayout::dbase4 ? block_size : 512;
  MemoImage image;
  image.bytes.assign(header_length, '\0');
  for (const std::string& memo : memos) {
    // Each memo starts at a block boundary.
    const size_t start = (image.bytes.size() + block_size - 1) / block_size * block_size;
    image.bytes.resize(start, '\0');
    image.blocks.push_back(static_cast<uint32_t>(start / block_size));
    std::string stored;
    switch (layout) {
      case MemoLayout::dbase3:
        stored = memo + "\x1A\x1A";
        break;
      case MemoLayout::dbase4:
        stored.assign(8, '\0');
        put_le32(stored, 0, 0x0008FFFF);
        put_le32(stored, 4, static_cast<uint32_t>(memo.size() + 8));
        stored += memo;
        break;
      case MemoLayout::foxpro:
        stored.assign(8, '\0');
        put_be32(stored, 0, 1);
        put_be32(stored, 4, static_cast<uint32_t>(memo.size()));
        stored += memo;
        break;
    }
    image.bytes += stored;
  }
  // Block-aligned file ends, but for dBase III, whose last memo ends where its text does.
  if (layout != MemoLayout::dbase3)
    image.bytes.resize((image.bytes.size() + block_size - 1) / block_size * block_size, '\0');
  const uint32_t next_free = static_cast<uint32_t>((image.bytes.size() + block_size - 1) / block_size);
  if (layout == MemoLayout::foxpro) {
    put_be32(image.bytes, 0, next_free);
    image.bytes[6] = static_cast<char>(block_size >> 8);
    image.bytes[7] = static_cast<char>(block_size);
  } else {
    put_le32(image.bytes, 0, next_free);
    if (layout == MemoLayout::dbase4) {
      image.bytes[20] = static_cast<char>(block_size);
      image.bytes[21] = static_cast<char>(block_size >> 8);
    }
  }
  return image;
}

std::string memo_field_text(uint32_t block) {
  if (block == 0) return std::string(10, ' ');
  char text[16];
  std::snprintf(text, sizeof text, "%10u", static_cast<unsigned>(block));
  return text;
}

}  // namespace vx::test
