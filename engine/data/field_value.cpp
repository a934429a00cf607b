#include "engine/data/field_value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/base/little_endian.h"
#include "engine/base/str.h"
#include "engine/data/data_file.h"
#include "engine/data/date.h"
#include "engine/data/field.h"

namespace vx {

namespace {

bool all_of(std::string_view bytes, char c) {
  for (char b : bytes)
    if (b != c) return false;
  return true;
}

// N F: blank, or asterisks among blanks (a number that did not fit, or none at all).
bool decimal_is_null(std::string_view value) {
  size_t i = 0;
  while (i < value.size() && value[i] == ' ') ++i;
  if (i == value.size()) return true;
  if (value[i] != '*') return false;
  for (; i < value.size(); ++i)
    if (value[i] != '*' && value[i] != ' ') return false;
  return true;
}

bool date_is_null(std::string_view value) {
  if (value.empty()) return true;
  if (value[0] != ' ' && value[0] != '0') return false;
  return all_of(value, ' ') || all_of(value, '0');
}

bool logical_is_null(std::string_view value) {
  return value.empty() || value[0] == ' ' || value[0] == '?';
}

bool datetime_is_null(std::string_view value) { return all_of(value, '\0') || all_of(value, ' '); }

bool bit_set(const char* record, uint16_t flags_offset, uint16_t flags_width, int16_t bit) {
  if (bit < 0 || bit / 8 >= flags_width) return false;
  return (static_cast<uint8_t>(record[flags_offset + bit / 8]) >> (bit % 8) & 1) != 0;
}

std::string_view cut_value(const ValuePlace& place, const char* record, uint16_t flags_offset,
                           uint16_t flags_width, NullStyle style) {
  std::string_view value(record + place.offset, place.width);
  if (place.null_bit >= 0 && bit_set(record, flags_offset, flags_width, place.null_bit)) return {};
  if (style == NullStyle::shown && place.codec != FieldCodec::varchar && place.codec != FieldCodec::varbinary &&
      place.codec != FieldCodec::datetime && place.codec != FieldCodec::timestamp)
    return value;
  switch (place.codec) {
    case FieldCodec::text:
      if (!value.empty() && value.back() == '\0') {
        while (!value.empty() && value.back() == '\0') value.remove_suffix(1);
      }
      return value;
    case FieldCodec::decimal:
      return decimal_is_null(value) ? std::string_view() : value;
    case FieldCodec::date:
      return date_is_null(value) ? std::string_view() : value;
    case FieldCodec::logical:
      return logical_is_null(value) ? std::string_view() : value;
    case FieldCodec::datetime:
    case FieldCodec::timestamp:
      return datetime_is_null(value) ? std::string_view() : value;
    case FieldCodec::varchar:
    case FieldCodec::varbinary:
      if (!value.empty() && bit_set(record, flags_offset, flags_width, place.length_bit)) {
        const auto length = static_cast<uint8_t>(value.back());
        value = value.substr(0, std::min<size_t>(length, value.size() - 1));
      }
      return value;
    default:
      return value;
  }
}

ValuePlace place_of(const Field& field) {
  return {field.offset, is_narrow_date(field) ? uint16_t{0} : field.len(), field.codec, field.null_bit,
          field.length_bit};
}

// value in exactly `digits` decimal digits, zero-filled.
void append_fixed_digits(uint32_t value, int digits, std::string& out) {
  char text[10];
  for (int i = digits - 1; i >= 0; --i, value /= 10) text[i] = static_cast<char>('0' + value % 10);
  out.append(text, static_cast<size_t>(digits));
}

void append_digits(int64_t value, std::string& out) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  (void)ec;  // 24 characters hold every 64-bit number
  out.append(digits, end);
}

uint64_t read_u64_be(const char* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | static_cast<uint8_t>(p[i]);
  return v;
}

double double_of(uint64_t bits) {
  double x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

// A datetime's Julian day and milliseconds since midnight; false when the bytes hold none.
bool day_and_ms(FieldCodec codec, std::string_view value, uint32_t& julian_day, uint32_t& ms) {
  if (value.size() != 8) return false;
  if (codec == FieldCodec::timestamp) {
    const double total = double_of(read_u64_be(value.data()));
    constexpr double ms_per_day = 86400000.0;
    if (!(total >= ms_per_day) || total > 4.0e17) return false;
    const auto whole = static_cast<uint64_t>(total);
    julian_day = static_cast<uint32_t>(whole / 86400000u + 1721425u);
    ms = static_cast<uint32_t>(whole % 86400000u);
    return true;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(value.data());
  julian_day = read_u32_le(bytes);
  ms = read_u32_le(bytes + 4);
  return ms < 86400000u;
}

uint32_t read_u32_be(const char* p) {
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
}

// The calendar day of a Julian day number as CCYYMMDD; false for none.
bool day_of(uint32_t julian_day, char (&ccyymmdd)[9]) {
  if (julian_day == 0 || julian_day > INT32_MAX) return false;
  Date date;
  date.set_day_number(static_cast<int32_t>(julian_day));
  std::memcpy(ccyymmdd, date.chars(), 8);
  ccyymmdd[8] = '\0';
  return date.is_stored_day();
}

}  // namespace

RecordValues::RecordValues(const DataFile& data, std::span<Field* const> fields, NullStyle style)
    : style_(style),
      null_flags_offset_(data.null_flags_offset()), null_flags_width_(data.null_flags_width()) {
  for (const Field* field : fields) places_.push_back(place_of(*field));
}

std::string_view RecordValues::value_of(const ValuePlace& place, const char* record) const {
  return cut_value(place, record, null_flags_offset_, null_flags_width_, style_);
}

std::string_view RecordValues::value(size_t i, const char* record) const {
  return cut_value(places_[i], record, null_flags_offset_, null_flags_width_, style_);
}

std::string_view field_value(const Field& field, NullStyle style) {
  const DataFile& data = *field.data_file;
  return cut_value(place_of(field), data.record.ptr(), data.null_flags_offset(), data.null_flags_width(), style);
}

bool append_number_text(FieldCodec codec, std::string_view value, std::string& out) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(value.data());
  switch (codec) {
    case FieldCodec::int32_le:
      if (value.size() != 4) return false;
      append_digits(static_cast<int32_t>(read_u32_le(bytes)), out);
      return true;
    case FieldCodec::int32_flipped:
      if (value.size() != 4) return false;
      append_digits(static_cast<int32_t>(read_u32_be(value.data()) ^ 0x80000000u), out);
      return true;
    case FieldCodec::double_le:
    case FieldCodec::double_flipped: {
      if (value.size() != 8) return false;
      uint64_t bits = uint64_t{read_u32_le(bytes + 4)} << 32 | read_u32_le(bytes);
      if (codec == FieldCodec::double_flipped) {
        bits = read_u64_be(value.data());
        bits = (bits >> 63) != 0 ? bits ^ (uint64_t{1} << 63) : ~bits;
      }
      const double x = double_of(bits);
      if (!std::isfinite(x)) return false;
      char digits[32];
      auto [end, ec] = std::to_chars(digits, digits + sizeof digits, x);
      (void)ec;  // 32 characters hold the shortest form of every double
      out.append(digits, end);
      return true;
    }
    case FieldCodec::currency: {
      if (value.size() != 8) return false;
      // Exact: the whole part and the four decimals of the integer itself, never a double.
      const int64_t scaled = static_cast<int64_t>(uint64_t{read_u32_le(bytes + 4)} << 32 | read_u32_le(bytes));
      const uint64_t magnitude = scaled < 0 ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
      if (scaled < 0) out.push_back('-');
      append_digits(static_cast<int64_t>(magnitude / 10000), out);
      append_fixed_digits(static_cast<uint32_t>(magnitude % 10000), 4, out.append(1, '.'));
      return true;
    }
    case FieldCodec::decimal: {
      size_t first = 0;
      size_t last = value.size();
      while (first < last && value[first] == ' ') ++first;
      while (last > first && value[last - 1] == ' ') --last;
      if (first == last) return false;
      out.append(value.substr(first, last - first));
      return true;
    }
    default:
      return false;
  }
}

bool append_iso_datetime(FieldCodec codec, std::string_view value, std::string& out) {
  uint32_t julian_day = 0;
  uint32_t ms = 0;
  char day[9];
  if (!day_and_ms(codec, value, julian_day, ms) || !day_of(julian_day, day)) return false;
  out.append(day, 4).append(1, '-').append(day + 4, 2).append(1, '-').append(day + 6, 2).append(1, 'T');
  append_fixed_digits(ms / 3600000u, 2, out);
  append_fixed_digits(ms / 60000u % 60, 2, out.append(1, ':'));
  append_fixed_digits(ms / 1000u % 60, 2, out.append(1, ':'));
  if (ms % 1000 != 0) append_fixed_digits(ms % 1000, 3, out.append(1, '.'));
  return true;
}

void append_shown_datetime(FieldCodec codec, std::string_view value, std::string& out) {
  uint32_t julian_day = 0;
  uint32_t ms = 0;
  char day[9];
  if (!day_and_ms(codec, value, julian_day, ms) || !day_of(julian_day, day)) {
    out.append("?");  // bytes that are no datetime: shown as such, never as a made-up one
    return;
  }
  char text[40];
  std::snprintf(text, sizeof text, "%.2s/%.2s/%.2s %02u:%02u:%02u", day + 4, day + 6, day + 2, ms / 3600000u,
                ms / 60000u % 60, ms / 1000u % 60);
  out.append(text);
}

void append_base64(std::string_view bytes, std::string& out) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t n = uint32_t{static_cast<uint8_t>(bytes[i])} << 16 |
                       uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8 | static_cast<uint8_t>(bytes[i + 2]);
    out.push_back(alphabet[n >> 18]);
    out.push_back(alphabet[n >> 12 & 63]);
    out.push_back(alphabet[n >> 6 & 63]);
    out.push_back(alphabet[n & 63]);
  }
  const size_t rest = bytes.size() - i;
  if (rest == 0) return;
  uint32_t n = uint32_t{static_cast<uint8_t>(bytes[i])} << 16;
  if (rest == 2) n |= uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8;
  out.push_back(alphabet[n >> 18]);
  out.push_back(alphabet[n >> 12 & 63]);
  out.push_back(rest == 2 ? alphabet[n >> 6 & 63] : '=');
  out.push_back('=');
}

void append_byte_count(size_t bytes, std::string& out) {
  out.push_back('<');
  append_digits(static_cast<int64_t>(bytes), out);
  out.append(bytes == 1 ? " byte>" : " bytes>");
}

uint16_t shown_width(FieldCodec codec, uint16_t width, int16_t decimals) {
  switch (codec) {
    case FieldCodec::date:
      return 8;
    case FieldCodec::memo:
      return 4;
    case FieldCodec::int32_le:
    case FieldCodec::int32_flipped:
      return 11;
    case FieldCodec::double_le:
    case FieldCodec::double_flipped:
      return 24;
    case FieldCodec::currency:
      return 21;
    case FieldCodec::datetime:
    case FieldCodec::timestamp:
      return 17;
    case FieldCodec::blob:
    case FieldCodec::varbinary:
      return 13;
    default:
      (void)decimals;
      return width;
  }
}

}  // namespace vx
