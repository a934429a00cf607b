#include "engine/data/field.h"

#include <cstring>
#include <new>

#include "engine/base/error.h"
#include "engine/base/mem_pool.h"
#include "engine/data/data_file.h"

namespace vx {

namespace {

constexpr int16_t fields_per_pool_block = 40;

template <class FieldClass>
Field* construct_in_pool(PoolSlot slot, DataFile& data_file, char* descriptor, uint16_t& record_length) {
  void* unit = take_slot_unit(data_file.context->pool_slots[slot], fields_per_pool_block, sizeof(FieldClass));
  if (unit == nullptr) return nullptr;
  return new (unit) FieldClass(data_file, descriptor, record_length);
}

// Destroys the field and hands its unit back to the pool of its class.
template <class FieldClass>
void return_to_pool(FieldClass* field, PoolSlot slot) {
  MemPool* pool = field->data_file->context->pool_slots[slot];
  field->~FieldClass();
  give_unit(pool, field);
}

}  // namespace

Field::Field(DataFile& owner, char* descriptor, uint16_t& record_length) : data_file(&owner) {
  descriptor[descriptor_name_end] = '\0';
  name.assign(StrPtr(descriptor));
  name.upper();
  type = static_cast<signed char>(descriptor[descriptor_type_at]);
  width = static_cast<unsigned char>(descriptor[descriptor_width_at]);
  decimal_count = static_cast<unsigned char>(descriptor[descriptor_decimals_at]);
  if (type == 'C') {
    width = static_cast<uint16_t>(width + 256 * decimal_count);
    decimal_count = 0;
  }
  offset = record_length;
  const int32_t end = static_cast<int32_t>(offset) + width;
  if (end > max_record_length) {
    report_error(owner.context, err_record_length, owner.file);
    return;
  }
  record_length = static_cast<uint16_t>(end);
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

Field* make_field_from_descriptor(DataFile& data_file, char* descriptor, uint16_t& record_length) {
  switch (descriptor[descriptor_type_at]) {
    case 'D':
      return construct_in_pool<DateField>(pool_slot_date_field, data_file, descriptor, record_length);
    case 'N':
    case 'F':
      return construct_in_pool<NumField>(pool_slot_num_field, data_file, descriptor, record_length);
    default:
      return construct_in_pool<CharField>(pool_slot_char_field, data_file, descriptor, record_length);
  }
}

StrLen stored_date(const Field& field) { return StrLen(field.ptr(), date_length); }

}  // namespace vx
