// Reading and writing the items of a compiled expression program (the layout is described in
// expr.h). Items are packed, so every multi-byte value is copied with memcpy.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/expr/op_table.h"

namespace vx {

class Field;

inline constexpr int16_t opcode_end = -1;

template <typename T>
T read_code(const char* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

template <typename T>
void write_code(char* at, T value) {
  std::memcpy(at, &value, sizeof value);
}

inline bool is_field_opcode(int16_t opcode) {
  return opcode >= row_char_field && opcode <= row_num_field_text;
}

// Bytes that follow the opcode of the item at `item`.
inline uint32_t item_data_size(const char* item) {
  const int16_t opcode = read_code<int16_t>(item);
  if (is_field_opcode(opcode)) return sizeof(Field*);
  if (opcode == row_char_constant) return sizeof(uint16_t) + read_code<uint16_t>(item + sizeof(int16_t));
  if (opcode == row_num_constant) return sizeof(double);
  return 0;
}

}  // namespace vx
