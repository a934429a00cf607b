// One column of a data file, seen as a string of the current record.
//
// A field's characters are its bytes inside the data file's record buffer, so reading a field
// copies nothing and every Str operation works on the current record directly. One Field exists
// per descriptor while the data file is open; the class follows the type letter:
//   "D"        DateField (8 characters, whatever the descriptor's width; long_value is the day number)
//   "N", "F"   NumField
//   any other  CharField ("C", "L", "M" and the binary types alike; the letters a dialect does
//              not hold are refused when the header is read, table_layout.h)
//
// A field is made from its descriptor as the table's layout read it (table_layout.h): name,
// type letter, width, decimals, its place in the record, how its bytes read (its codec) and its
// bits in the hidden _NullFlags. The value a record holds, null included, comes from
// field_value (record_values.h).
//
// Field objects are units of the context's field pools (40 units a block, character and numeric
// fields sharing one pool since they have the same size); give_back() returns one to its pool.
#pragma once

#include <cstdint>

#include "engine/base/db_context.h"
#include "engine/base/str.h"
#include "engine/data/date.h"
#include "engine/data/table_layout.h"

namespace vx {

class DataFile;

inline constexpr int32_t max_record_length = 65532;
inline constexpr int field_descriptor_size = 32;
// Where a 32-byte descriptor holds what the Field reads; the name is cut at byte 10, so that
// even a name written without its terminator has at most 10 characters.
inline constexpr int descriptor_name_end = 10;
inline constexpr int descriptor_type_at = 11;
inline constexpr int descriptor_width_at = 16;
inline constexpr int descriptor_decimals_at = 17;
// dBase 7 names have up to 32 characters.
inline constexpr uint16_t max_field_name_length = 32;

class FieldName : public StrArray<max_field_name_length> {};

class Field : public Str {
 public:
  // Str interface: a fixed-length slice of the record buffer.
  void changed() override;
  int16_t decimals() const override { return decimal_count; }
  uint16_t len() const override { return width; }
  uint16_t len_max() const override { return len(); }
  bool is_null_ended() const override { return false; }
  char* ptr() const override;

  // Returns the object to the pool it came from; the field is gone afterwards.
  virtual void give_back() = 0;
  // Writing a value (not used by a viewer): a number, and a text.
  virtual void assign_number(double x);
  virtual void assign_text(const Str& src);

  FieldName name;
  DataFile* data_file;
  uint16_t width = 0;
  int16_t decimal_count = 0;
  int16_t type = 0;     // the type letter as read, as a signed character value
  uint16_t offset = 0;  // first character inside the record (the deletion flag is at 0)
  FieldCodec codec = FieldCodec::text;
  int16_t null_bit = -1;      // its bit in _NullFlags, or -1
  int16_t length_bit = -1;    // varchar and varbinary: the bit saying the value is shorter
  bool binary_block = false;  // a memo or blob field whose block number is 4 binary bytes

 protected:
  // Takes name, type, width, decimals, place and codec from the layout.
  Field(DataFile& data_file, const FieldLayout& layout);
  ~Field() override = default;
};

class CharField final : public Field {
 public:
  CharField(DataFile& data_file, const FieldLayout& layout) : Field(data_file, layout) {}
  void give_back() override;
};

class NumField final : public Field {
 public:
  NumField(DataFile& data_file, const FieldLayout& layout) : Field(data_file, layout) {}
  void give_back() override;
  void assign_text(const Str& src) override;
};

// A date field narrower than 8 characters holds no date: its few bytes are not one.
inline bool is_narrow_date(const Field& field) { return field.type == 'D' && field.width < date_length; }

class DateField final : public Field, public DateText {
 public:
  DateField(DataFile& data_file, const FieldLayout& layout) : Field(data_file, layout) {}
  int32_t long_value() const override { return day_number(); }
  uint16_t len() const override { return date_length; }
  // A narrow date reads as a blank date of its own, never as the bytes after it.
  char* ptr() const override { return is_narrow_date(*this) ? blank_ : Field::ptr(); }
  char* chars() const override { return ptr(); }
  void give_back() override;
  void assign_number(double x) override;

 private:
  mutable char blank_[date_length + 1] = "        ";
};

// The stored CCYYMMDD characters of a date field in the current record: 8 characters whatever
// its descriptor's width, blank for a narrow date.
StrLen stored_date(const Field& field);

// Creates the field for one descriptor from the context's pool that its type letter selects, or
// returns none when the pool has no unit (the caller reports -920).
Field* make_field_from_layout(DataFile& data_file, const FieldLayout& layout);

}  // namespace vx
