#include "engine/index/ntx_format.h"

namespace vx {

NtxHeader decode_ntx_header(const uint8_t* bytes) {
  NtxHeader header;
  header.signature = read_u16_le(bytes);
  header.version = static_cast<int16_t>(read_u16_le(bytes + 2));
  header.root = read_u32_le(bytes + 4);
  header.next_free = read_u32_le(bytes + 8);
  header.item_size = read_u16_le(bytes + 12);
  header.key_size = read_u16_le(bytes + 14);
  header.key_decimals = read_u16_le(bytes + 16);
  header.max_items = read_u16_le(bytes + 18);
  header.half = read_u16_le(bytes + 20);
  return header;
}

bool check_ntx_header(const NtxHeader& header) {
  return header.key_size >= 1 && header.key_size <= ntx_max_key_size && header.max_items == 2 * header.half &&
         header.half > 0 && header.item_size == header.key_size + ntx_item_overhead &&
         (header.signature == ntx_signature || header.signature == ntx_signature_later);
}

namespace {

// The most keys a block can describe: slot offsets 0 .. count must fit behind the count.
constexpr int32_t most_slots_in_block = (ntx_block_size - 2) / 2;

bool item_inside_block(const uint8_t* image, int32_t item, uint16_t item_size) {
  const int32_t offset = read_u16_le(image + 2 + 2 * item);
  return offset >= 2 && offset + item_size <= ntx_block_size;
}

}  // namespace

bool block_inside_file(int64_t offset, int64_t file_length) {
  return offset >= ntx_block_size && offset % ntx_block_size == 0 && offset <= file_length - ntx_block_size;
}

bool check_ntx_block(const uint8_t* image, const NtxHeader& header, int64_t file_length) {
  const int32_t count = read_u16_le(image);
  if (count > header.max_items || count + 1 > most_slots_in_block) return false;
  // Item count is read too in a leaf: a walk that stands past the last key still names it.
  for (int32_t item = 0; item <= count; ++item) {
    if (!item_inside_block(image, item, header.item_size)) return false;
  }
  const NtxBlock block(image);
  if (!block.is_leaf()) {
    for (int32_t item = 0; item <= count; ++item) {
      if (!block_inside_file(block.child(item), file_length)) return false;
    }
  }
  return true;
}

}  // namespace vx
