// Dates as data files store them, and the day numbers through which they are compared.
//
// Stored form: 8 characters CCYYMMDD (century, year, month, day, decimal digits); a date with no
// value is 8 blanks. Day number: a 32-bit count of days on the proleptic Gregorian calendar,
// equal to the astronomical Julian day number (1 January of year 1 is day 1721426); 0 stands
// for the blank date and -1 for a date that is not valid.
//
// Date picture: a text in which the upper-case letters C, Y, M and D stand for the digits of
// the century, year, month and day; every other character is copied as it stands ("MM/DD/YY").
//
// Every routine works through chars(), so a date field of the current record and a free-standing
// Date share them. None of them reports an error: an invalid date shows as day number -1.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/base/str.h"

namespace vx {

inline constexpr int32_t day_number_of_year_0_end = 1721425;  // the day before 1 January of year 1
inline constexpr uint16_t date_length = 8;

// The calendar day of a day number above 0, the parts set_day_number writes: the year (which
// may pass 9999, where the text holds asterisks), the month from 1 and the day from 1.
struct CalendarDay {
  int32_t year;
  int32_t month;
  int32_t day;
};
CalendarDay calendar_day(int32_t n);

class DateText {
 public:
  // The address of the date's 8 characters.
  virtual char* chars() const = 0;

  // 0 for a blank date, -1 for one that is not valid, else the day number.
  int32_t day_number() const;
  // Whether the date is in the stored form and names a day: 8 digits of a calendar day. The
  // day number reads each part leniently (" 1" as a month is 1); a stored date with a blank or
  // a sign among its digits is none the less no date.
  bool is_stored_day() const;
  // Writes the date of day number n; n of 0 or less writes 8 blanks.
  void set_day_number(int32_t n);
  // Writes the date through the picture into target, whose length becomes the picture's;
  // -920 (not reported) when the target cannot take that length.
  int16_t format(const Str& picture, Str& target) const;
  // Fills the date from a text typed under the picture. A text shorter than the picture
  // counts as padded with blanks. The result is not checked.
  void parse(const Str& text, const Str& picture);
  // Writes today's local date.
  void set_today();

  // Writes the local time as HH:MM:SS into the first 8 characters of target (its length
  // becomes 8 when it is shorter); -920 (not reported) when it cannot hold 8 characters.
  static int16_t current_time(Str& target);

 protected:
  ~DateText() = default;
};

// A date with 8 characters of its own, also usable as a fixed-length Str of 8 characters whose
// long_value() is its day number.
class Date : public DateText, public Str {
 public:
  Date();                             // blank
  explicit Date(int32_t day_number);  // from a day number
  explicit Date(const Str& text);     // from CCYYMMDD text, blank-padded or cut to 8
  explicit Date(const char* text);
  Date(const Date& other);
  Date& operator=(const Date& other);
  ~Date() override = default;

  char* chars() const override { return const_cast<char*>(characters_); }

  int32_t long_value() const override { return day_number(); }
  uint16_t len() const override { return date_length; }
  uint16_t len_max() const override { return date_length; }
  bool is_null_ended() const override { return true; }
  char* ptr() const override { return chars(); }

 private:
  char characters_[date_length + 1];
};

// True when the stored text is 8 characters CCYYMMDD of a real calendar day.
bool is_valid_date(std::string_view stored);

}  // namespace vx
