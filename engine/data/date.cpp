#include "engine/data/date.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "engine/base/error.h"
#include "engine/base/number_text.h"

namespace vx {

namespace {

// Days before each month in a common year, and the whole year at the end.
constexpr int32_t days_before_month[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};

bool is_leap_year(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t days_in_year(int32_t year) { return is_leap_year(year) ? 366 : 365; }

int32_t days_in_month(int32_t year, int32_t month) {
  const int32_t days = days_before_month[month] - days_before_month[month - 1];
  return month == 2 && is_leap_year(year) ? days + 1 : days;
}

// Days from the start of the calendar to the start of the year, in 32 bits. Computed wider so
// that the extremes of a 32-bit day number cannot overflow on the way.
int32_t days_before_year(int32_t year) {
  const int64_t y = static_cast<int64_t>(year) - 1;
  return static_cast<int32_t>(y * 365 + y / 4 - y / 100 + y / 400);
}

bool all_blank(const char* chars, uint16_t n) {
  for (uint16_t i = 0; i < n; ++i) {
    if (chars[i] != ' ') return false;
  }
  return true;
}

// The letters of the stored form, in order: century, year, month, day.
constexpr char stored_template[] = "CCYYMMDD";

}  // namespace

int32_t DateText::day_number() const {
  const char* date = chars();
  int32_t year = 0;
  int32_t month = 0;
  int32_t day = 0;
  // Digits alone, as nearly every stored date has them, read as the numbers they spell; any
  // other text part by part, leniently.
  if (std::all_of(date, date + date_length, ascii_digit)) {
    auto digits = [date](int from, int count) {
      int32_t value = 0;
      for (int i = from; i < from + count; ++i) value = value * 10 + (date[i] - '0');
      return value;
    };
    year = digits(0, 4);
    month = digits(4, 2);
    day = digits(6, 2);
  } else {
    year = text_to_long(date, 4);
    if (year == 0 && all_blank(date, date_length)) return 0;
    month = text_to_long(date + 4, 2);
    day = text_to_long(date + 6, 2);
  }
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return -1;
  int32_t day_of_year = day + days_before_month[month - 1];
  if (is_leap_year(year) && month > 2) ++day_of_year;
  return day_of_year + days_before_year(year) + day_number_of_year_0_end;
}

bool DateText::is_stored_day() const {
  const char* date = chars();
  for (uint16_t i = 0; i < date_length; ++i)
    if (!ascii_digit(date[i])) return false;
  return day_number() > 0;
}

CalendarDay calendar_day(int32_t n) {
  const int32_t k = n - day_number_of_year_0_end;
  const auto estimate = static_cast<int32_t>(k / 365.2425);
  int32_t year = estimate + 1;
  int32_t day_of_year = k - days_before_year(year);
  if (static_cast<int16_t>(day_of_year) < 1) {
    year = estimate;
    day_of_year = k - days_before_year(year);
  }
  if (day_of_year > days_in_year(year)) {
    day_of_year -= days_in_year(year);
    ++year;
  }
  const int32_t leap = is_leap_year(year) ? 1 : 0;
  CalendarDay found{year, 0, 0};
  for (int32_t m = 1; m <= 12; ++m) {
    const int32_t through_month = days_before_month[m] + (leap != 0 && day_of_year >= 60 ? 1 : 0);
    if (through_month >= day_of_year) {
      found.month = m;
      found.day = day_of_year - days_before_month[m - 1] - (leap != 0 && m > 2 ? 1 : 0);
      break;
    }
  }
  return found;
}

void DateText::set_day_number(int32_t n) {
  char* date = chars();
  if (n <= 0) {
    std::memset(date, ' ', date_length);
    return;
  }
  const CalendarDay day = calendar_day(n);
  format_long(day.year, date, -4);
  format_long(day.month, date + 4, -2);
  format_long(day.day, date + 6, -2);
}

int16_t DateText::format(const Str& picture, Str& target) const {
  const uint16_t length = picture.len();
  target.set_len(length);
  if (target.len() < length) return err_out_of_memory;
  target.fill(' ');
  const char* shape = picture.ptr();
  char* out = target.ptr();
  if (length > 0) std::memcpy(out, shape, length);
  const char* date = chars();
  for (uint16_t run = 0; run < date_length; run += 2) {
    const char letter = stored_template[run];
    const void* found = length > 0 ? std::memchr(shape, letter, length) : nullptr;
    if (found == nullptr) continue;
    auto at = static_cast<uint16_t>(static_cast<const char*>(found) - shape);
    for (uint16_t j = 0; j < 2 && at < length && shape[at] == letter; ++j, ++at) out[at] = date[run + j];
  }
  return 0;
}

void DateText::parse(const Str& text, const Str& picture) {
  char* date = chars();
  std::memset(date, ' ', date_length);
  const char* typed = text.ptr();
  const uint16_t typed_length = text.len();
  const char* shape = picture.ptr();
  const uint16_t shape_length = picture.len();
  // Letters of each kind met so far: century, year, month, day.
  int seen[4] = {0, 0, 0, 0};
  for (uint16_t i = 0; i < shape_length; ++i) {
    const char* kind = std::strchr("CYMD", shape[i]);
    if (shape[i] == '\0' || kind == nullptr) continue;
    const auto k = static_cast<int>(kind - "CYMD");
    if (++seen[k] > 2) continue;
    date[2 * k + seen[k] - 1] = i < typed_length ? typed[i] : ' ';
  }
  if (all_blank(date, date_length)) return;
  static constexpr char defaults[4][3] = {"19", "01", "01", "01"};
  for (int k = 0; k < 4; ++k) {
    if (seen[k] == 0) std::memcpy(date + 2 * k, defaults[k], 2);
  }
  for (uint16_t i = 0; i < date_length; ++i) {
    if (date[i] == ' ') date[i] = '0';
  }
}

void DateText::set_today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char* date = chars();
  format_long(local.tm_year + 1900, date, -4);
  format_long(local.tm_mon + 1, date + 4, -2);
  format_long(local.tm_mday, date + 6, -2);
}

int16_t DateText::current_time(Str& target) {
  if (target.len() < date_length) target.set_len(date_length);
  if (target.len() < date_length) return err_out_of_memory;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  target.changed();
  char* out = target.ptr();
  format_long(local.tm_hour, out, -2);
  out[2] = ':';
  format_long(local.tm_min, out + 3, -2);
  out[5] = ':';
  format_long(local.tm_sec, out + 6, -2);
  return 0;
}

Date::Date() {
  std::memset(characters_, ' ', date_length);
  characters_[date_length] = '\0';
}

Date::Date(int32_t day_number) : Date() { set_day_number(day_number); }

Date::Date(const Str& text) : Date() { assign(text); }

Date::Date(const char* text) : Date() { assign(text); }

Date::Date(const Date& other) : DateText(), Str() {
  std::memcpy(characters_, other.characters_, sizeof characters_);
}

Date& Date::operator=(const Date& other) {
  std::memcpy(characters_, other.characters_, sizeof characters_);
  return *this;
}

bool is_valid_date(std::string_view stored) {
  return stored.size() == date_length &&
         Date(StrLen(stored.data(), static_cast<uint16_t>(stored.size()))).is_stored_day();
}

}  // namespace vx
