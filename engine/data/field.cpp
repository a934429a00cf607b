#include "engine/data/field.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/base/error.h"
#include "engine/base/mem_pool.h"
#include "engine/data/data_file.h"

namespace vx {

namespace {

constexpr int16_t fields_per_pool_block = 40;

template <class FieldClass>
Field* construct_in_pool(PoolSlot slot, DataFile& data_file, const FieldLayout& layout) {
  void* unit = take_slot_unit(data_file.context->pool_slots[slot], fields_per_pool_block, sizeof(FieldClass));
  if (unit == nullptr) return nullptr;
  return new (unit) FieldClass(data_file, layout);
}

// Destroys the field and hands its unit back to the pool of its class.
template <class FieldClass>
void return_to_pool(FieldClass* field, PoolSlot slot) {
  MemPool* pool = field->data_file->context->pool_slots[slot];
  field->~FieldClass();
  give_unit(pool, field);
}

}  // namespace

Field::Field(DataFile& owner, const FieldLayout& layout)
    : data_file(&owner),
      width(layout.width),
      decimal_count(layout.decimals),
      type(static_cast<signed char>(layout.type)),
      offset(layout.offset),
      codec(layout.codec),
      null_bit(layout.null_bit),
      length_bit(layout.length_bit),
      binary_block(layout.binary_block) {
  name.assign(StrLen(layout.name.data(), static_cast<uint16_t>(std::min<size_t>(layout.name.size(), max_field_name_length))));
  name.upper();
}

void Field::changed() { data_file->record.changed(); }

char* Field::ptr() const { return data_file->record.ptr() + offset; }

void Field::assign_number(double x) { assign_double(x, decimals()); }

void Field::assign_text(const Str& src) { assign(src); }

void CharField::give_back() { return_to_pool(this, pool_slot_char_field); }

void NumField::give_back() { return_to_pool(this, pool_slot_num_field); }

void NumField::assign_text(const Str& src) { assign_double(src.double_value(), decimals()); }

void DateField::give_back() { return_to_pool(this, pool_slot_date_field); }

void DateField::assign_number(double x) {
  // Truncated to a whole day; anything outside the day numbers (or not a number) is no date.
  const bool in_range = x > 0 && x < 2147483647.0;
  set_day_number(in_range ? static_cast<int32_t>(x) : 0);
}

Field* make_field_from_layout(DataFile& data_file, const FieldLayout& layout) {
  switch (layout.type) {
    case 'D':
      return construct_in_pool<DateField>(pool_slot_date_field, data_file, layout);
    case 'N':
    case 'F':
      return construct_in_pool<NumField>(pool_slot_num_field, data_file, layout);
    default:
      return construct_in_pool<CharField>(pool_slot_char_field, data_file, layout);
  }
}

StrLen stored_date(const Field& field) { return StrLen(field.ptr(), date_length); }

}  // namespace vx
