// A field's value in a record as its writer meant it, for every program that shows or writes
// values (the viewer's grid, the dump, the filter): where its bytes lie, whether it is null, and
// its text.
//
// Null is a value of its own: a field whose _NullFlags bit is set; a blank or all-asterisk
// number (N, F: how shapefile writers leave a number empty); a blank or all-zero date; a logical
// of "?" or blank; a datetime of zero bytes or blanks. A null value is a view without data. A
// character value loses its trailing zero bytes (some writers pad with them), and a varchar or
// varbinary value whose length bit is set is as long as its last byte says (never longer than
// the field).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data/table_layout.h"

namespace vx {

class DataFile;
class Field;

// Where one value lies in a record and how it reads.
struct ValuePlace {
  uint16_t offset = 0;
  uint16_t width = 0;  // 0 for a date narrower than 8 (no date fits)
  FieldCodec codec = FieldCodec::text;
  int16_t null_bit = -1;
  int16_t length_bit = -1;
};

// Which nulls a reader takes as null. Data (the dump's csv, tsv and json) takes every null
// above; shown (the grid, the dump's table) takes only the _NullFlags ones, and shows a stored
// blank or asterisk number, blank date or "?" as it always showed them.
enum class NullStyle : uint8_t { data, shown };

// Cuts the values of chosen fields out of whole records. Holds only their places, so one may be
// shared by threads that each cut their own records.
class RecordValues {
 public:
  RecordValues() = default;
  RecordValues(const DataFile& data, std::span<Field* const> fields, NullStyle style = NullStyle::data);

  size_t size() const { return places_.size(); }
  // values must hold size() views; record is a whole record. Nearly every value of a real table
  // is told to be one by a byte or two, here; the rest are looked at closely out of line.
  void cut(const char* record, std::span<std::string_view> values) const {
    for (size_t i = 0; i < places_.size(); ++i) {
      const ValuePlace& place = places_[i];
      const std::string_view value(record + place.offset, place.width);
      values[i] = plainly_a_value(place, value) ? value : value_of(place, record);
    }
  }
  std::string_view value(size_t i, const char* record) const;

 private:
  // A value none of the rules above touches: it ends in a digit (a number), starts with one (a
  // date), is a letter other than "?" (a logical), or ends in another byte than zero (a text).
  static bool plainly_a_value(const ValuePlace& place, std::string_view value) {
    if (place.null_bit >= 0 || value.empty()) return false;
    switch (place.codec) {
      case FieldCodec::text:
        return value.back() != '\0';
      case FieldCodec::decimal:
        return value.back() >= '0' && value.back() <= '9';
      case FieldCodec::date:
        return value.front() >= '1' && value.front() <= '9';
      case FieldCodec::logical:
        return value.front() != ' ' && value.front() != '?';
      default:
        return false;
    }
  }
  std::string_view value_of(const ValuePlace& place, const char* record) const;

  std::vector<ValuePlace> places_;
  NullStyle style_ = NullStyle::data;
  uint16_t null_flags_offset_ = 0;
  uint16_t null_flags_width_ = 0;
};

// The field's value in the data file's current record.
std::string_view field_value(const Field& field, NullStyle style = NullStyle::data);

// A value of a number kind (N F I + B O Y) as decimal text: N F as stored less blanks, the
// integers in full, a double in its shortest exact form, currency with its four decimals. False
// (nothing appended) when it is no finite number.
bool append_number_text(FieldCodec codec, std::string_view value, std::string& out);
// A datetime (T @, by its codec) as ISO 8601, "2021-03-04T13:45:30", with ".mmm" when it has
// milliseconds; false when its day is none of the calendar.
bool append_iso_datetime(FieldCodec codec, std::string_view value, std::string& out);
// A datetime through the date picture MM/DD/YY and the time, "03/04/21 13:45:30".
void append_shown_datetime(FieldCodec codec, std::string_view value, std::string& out);
// Bytes as base64 (RFC 4648, with padding).
void append_base64(std::string_view bytes, std::string& out);
// "<N bytes>".
void append_byte_count(size_t bytes, std::string& out);

// The characters the grid and the dump's table give a value of the codec, at most.
uint16_t shown_width(FieldCodec codec, uint16_t width, int16_t decimals);

}  // namespace vx
