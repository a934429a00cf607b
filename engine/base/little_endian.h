// Readers of the little-endian numbers that the data and index file formats store.
#pragma once

#include <cstdint>

namespace vx {

// Inline: an index search reads a slot offset and a child for every key it looks at.
inline uint16_t read_u16_le(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}
inline uint32_t read_u32_le(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

}  // namespace vx
