#include "tests/support/ntx_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/base/str.h"
#include "engine/data/data_file.h"
#include "engine/expr/expr.h"
#include "tests/support/dbf_writer.h"

namespace vx::test {

namespace {

constexpr size_t block_size = 1024;

// Entries a subtree of `depth` levels holds when every block has `fill` keys.
uint64_t capacity(int depth, uint64_t fill) {
  uint64_t total = fill;
  for (int level = 1; level < depth; ++level) total = fill + (fill + 1) * total;
  return total;
}

class TreeBuilder {
 public:
  TreeBuilder(const NtxLayout& layout, const std::vector<NtxEntry>& entries)
      : layout_(layout), entries_(entries) {}

  // Builds the subtree of entries [first, first + n) with `depth` levels; returns the file
  // offset of its block. Blocks go to the file children first.
  uint32_t build(size_t first, size_t n, int depth) {
    std::vector<uint32_t> children;
    std::vector<size_t> keys;
    if (depth == 1) {
      for (size_t i = 0; i < n; ++i) keys.push_back(first + i);
    } else {
      const uint64_t below = capacity(depth - 1, layout_.fill);
      size_t separators = 1;
      while (separators + (separators + 1) * below < n) ++separators;
      const size_t in_children = n - separators;
      size_t next = first;
      for (size_t child = 0; child <= separators; ++child) {
        // Spread the entries evenly; the earlier children take the remainder.
        const size_t share =
            in_children / (separators + 1) + (child < in_children % (separators + 1) ? 1 : 0);
        children.push_back(build(next, share, depth - 1));
        next += share;
        if (child < separators) keys.push_back(next++);
      }
    }
    return add_block(keys, children);
  }

  std::vector<std::string> blocks;

 private:
  uint32_t add_block(const std::vector<size_t>& keys, const std::vector<uint32_t>& children) {
    const uint16_t max = layout_.max_items;
    const size_t item_size = layout_.key_size + 8u;
    std::string block(block_size, '\0');
    put_u16(block, 0, static_cast<uint16_t>(keys.size()));
    for (size_t slot = 0; slot <= max; ++slot) {
      const size_t position = layout_.reverse_item_order ? max - slot : slot;
      const size_t offset = 2u * max + 4 + item_size * position;
      put_u16(block, 2 + 2 * slot, static_cast<uint16_t>(offset));
      if (slot < children.size()) put_u32(block, offset, children[slot]);
      if (slot < keys.size()) {
        const NtxEntry& entry = entries_[keys[slot]];
        put_u32(block, offset + 4, static_cast<uint32_t>(entry.record));
        std::memcpy(&block[offset + 8], entry.key.data(), layout_.key_size);
      }
    }
    blocks.push_back(std::move(block));
    return static_cast<uint32_t>(blocks.size() * block_size);
  }

  const NtxLayout& layout_;
  const std::vector<NtxEntry>& entries_;
};

}  // namespace

uint16_t ntx_default_max_items(uint16_t key_size) {
  const int slots = static_cast<int>((block_size - 2) / (key_size + 8u + 2u));
  return static_cast<uint16_t>((slots - 1) / 2 * 2);
}

std::string ntx_image(const NtxLayout& given, std::vector<NtxEntry> entries) {
  NtxLayout layout = given;
  if (layout.max_items == 0) layout.max_items = ntx_default_max_items(layout.key_size);
  if (layout.fill == 0) layout.fill = layout.max_items;
  const size_t item_size = layout.key_size + 8u;
  if (layout.max_items < 2 || layout.fill < 2 || layout.fill > layout.max_items ||
      2u * layout.max_items + 4 + item_size * (layout.max_items + 1u) > block_size) {
    throw std::invalid_argument("ntx_image: the items do not fit in a block");
  }
  for (NtxEntry& entry : entries) entry.key.resize(layout.key_size, ' ');
  std::sort(entries.begin(), entries.end(), [](const NtxEntry& a, const NtxEntry& b) {
    const int order = std::memcmp(a.key.data(), b.key.data(), a.key.size());
    return order != 0 ? order < 0 : a.record < b.record;
  });

  int depth = 1;
  while (capacity(depth, layout.fill) < entries.size()) ++depth;
  TreeBuilder builder(layout, entries);
  const uint32_t root = builder.build(0, entries.size(), depth);

  std::string image(block_size, '\0');
  put_u16(image, 0, layout.signature);
  put_u16(image, 2, static_cast<uint16_t>(layout.version));
  put_u32(image, 4, root);
  put_u16(image, 12, static_cast<uint16_t>(item_size));
  put_u16(image, 14, layout.key_size);
  put_u16(image, 16, layout.key_decimals);
  put_u16(image, 18, layout.max_items);
  put_u16(image, 20, static_cast<uint16_t>(layout.max_items / 2));
  std::memcpy(&image[22], layout.expression.data(), std::min<size_t>(layout.expression.size(), 255));
  for (const std::string& block : builder.blocks) image += block;
  return image;
}

std::vector<NtxEntry> ntx_entries(DataFile& data_file, const std::string& expression) {
  Expr key_expression(data_file);
  StrLen source(expression.data(), static_cast<uint16_t>(expression.size()));
  std::vector<NtxEntry> entries;
  if (key_expression.set_source(source) != 0) return entries;
  StrAlloc key(data_file.context);
  const int32_t count = data_file.record_count();
  for (int32_t record = 1; record <= count; ++record) {
    if (data_file.read_record(record) != 0 || key_expression.key_value(key) < 0) return {};
    entries.push_back({std::string(key.ptr(), key.len()), record});
  }
  return entries;
}

std::string ntx_image(DataFile& data_file, const std::string& expression, NtxLayout layout) {
  std::vector<NtxEntry> entries = ntx_entries(data_file, expression);
  if (!entries.empty()) layout.key_size = static_cast<uint16_t>(entries.front().key.size());
  layout.expression = expression;
  return ntx_image(layout, std::move(entries));
}

}  // namespace vx::test
