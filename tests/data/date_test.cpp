#include "engine/data/date.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <string>

#include "engine/base/error.h"

namespace vx {
namespace {

TEST(DateDayNumber, OfStoredDates) {
  const struct {
    const char* stored;
    int32_t day_number;
  } cases[] = {
      {"19910315", 2448331},                                           // 15 March 1991
      {"00010101", 1721426},                                           // 1 January of year 1
      {"        ", 0},                                                 // blank
      {"19910230", -1},                                                // 30 February 1991
      {"19000229", -1},                                                // 1900 is no leap year
      {"20000229", 2451604},                                           // 2000 is one
      {"19911231", 2448622}, {"99991231", 5373484}, {"19911301", -1},  // month 13
      {"19910100", -1},                                                // day 0
      {"    0315", 1721135},  // a blank year is year 0, not the blank date
      {"-0010101", -1},       // a negative year
  };
  for (const auto& c : cases) EXPECT_EQ(Date(c.stored).day_number(), c.day_number) << c.stored;
}

TEST(DateDayNumber, SetDayNumberWritesTheDate) {
  const struct {
    int32_t day_number;
    const char* stored;
  } cases[] = {{2448331, "19910315"}, {1721426, "00010101"}, {2451604, "20000229"}, {0, "        "},
               {-5, "        "},      {5373484, "99991231"}, {5373485, "****0101"}};
  for (const auto& c : cases) {
    Date date;
    date.set_day_number(c.day_number);
    EXPECT_EQ(date.view(), c.stored) << c.day_number;
  }
}

TEST(DateDayNumber, EveryDayOfFourDigitYearsRoundTrips) {
  int32_t expected = 1721426;
  Date date;
  for (int32_t year = 1; year <= 9999; ++year) {
    for (int32_t month = 1; month <= 12; ++month) {
      static constexpr int32_t lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
      const int32_t days = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
      for (int32_t day = 1; day <= days; ++day, ++expected) {
        const char stored[] = {static_cast<char>('0' + year / 1000),
                               static_cast<char>('0' + year / 100 % 10),
                               static_cast<char>('0' + year / 10 % 10),
                               static_cast<char>('0' + year % 10),
                               static_cast<char>('0' + month / 10),
                               static_cast<char>('0' + month % 10),
                               static_cast<char>('0' + day / 10),
                               static_cast<char>('0' + day % 10),
                               '\0'};
        date.set_day_number(expected);
        const CalendarDay parts = calendar_day(expected);
        if (date.view() != stored || Date(stored).day_number() != expected || parts.year != year ||
            parts.month != month || parts.day != day) {
          FAIL() << stored << " and day " << expected << " do not round-trip: " << date.view() << ", "
                 << parts.year << "-" << parts.month << "-" << parts.day;
        }
      }
    }
  }
}

TEST(DateDayNumber, ExtremeDayNumbersDoNotOverflow) {
  Date date;
  date.set_day_number(INT32_MAX);
  EXPECT_EQ(date.view().substr(0, 4), "****");
}

TEST(DateFormat, ThroughPictures) {
  const struct {
    const char* stored;
    const char* picture;
    const char* shown;
  } cases[] = {
      {"19910315", "MM/DD/YY", "03/15/91"},
      {"19910315", "CCYY.MM.DD", "1991.03.15"},
      {"        ", "MM/DD/YY", "  /  /  "},
      {"19910315", "DD-MM", "15-03"},
      {"19910315", "DDD YY", "15D 91"},  // a longer run keeps its extra letters
      {"19910315", "Y/M/D", "9/0/1"},    // a shorter one takes the first characters
      {"19910315", "day MM", "day 03"},  // lower-case letters are copied as they stand
      {"19910315", "", ""},
  };
  for (const auto& c : cases) {
    Str255 shown;
    EXPECT_EQ(Date(c.stored).format(StrPtr(c.picture), shown), 0);
    EXPECT_EQ(shown.view(), c.shown) << c.picture;
  }
}

TEST(DateFormat, TargetTooShortForThePicture) {
  Str10 shown;
  EXPECT_EQ(Date("19910315").format(StrPtr("CCYY.MM.DD hh"), shown), err_out_of_memory);
}

TEST(DateParse, TypedUnderAPicture) {
  const struct {
    const char* typed;
    const char* picture;
    const char* stored;
  } cases[] = {
      {"03/15/91", "MM/DD/YY", "19910315"},
      {"12/31/91", "MM/DD/YY", "19911231"},  // the century is 19 without a C
      {"  /  /  ", "MM/DD/YY", "        "},  // nothing typed
      {"19910315", "CCYYMMDD", "19910315"},
      {"1991.03.15", "CCYY.MM.DD", "19910315"},
      {"3/5/91", "MM/DD/YY", "19003//9"},    // not checked: characters land where the picture says
      {" 3/ 5/91", "MM/DD/YY", "19910305"},  // blanks become zeros
      {"15.03", "DD.MM", "19010315"},        // no year gives 01
      {"91", "YY", "19910101"},
      {"03/15", "MM/DD/YY", "19000315"},  // shorter than the picture: padded with blanks
      {"", "MM/DD/YY", "        "},
  };
  for (const auto& c : cases) {
    Date date;
    date.parse(StrPtr(c.typed), StrPtr(c.picture));
    EXPECT_EQ(date.view(), c.stored) << c.typed << " under " << c.picture;
  }
}

TEST(DateParse, ReadsNothingPastTheTextGiven) {
  // A view of three characters of a longer buffer: what follows them is not the text.
  const char buffer[] = "03/15/91";
  Date date;
  date.parse(StrLen(buffer, 3), StrPtr("MM/DD/YY"));
  EXPECT_EQ(date.view(), "19000300");
}

TEST(DateValue, AsAFixedLengthString) {
  Date date("1991");
  EXPECT_EQ(date.view(), "1991    ");                // blank-padded
  EXPECT_EQ(Date("1991031599").view(), "19910315");  // cut
  EXPECT_EQ(Date(2448331).view(), "19910315");
  EXPECT_EQ(Date().view(), "        ");
  EXPECT_EQ(Date("19910315").long_value(), 2448331);
  EXPECT_EQ(date.set_len(4), -1);
  EXPECT_EQ(date.len(), 8u);
  EXPECT_EQ(date.ptr()[8], '\0');
  Date copy = Date("19910315");
  EXPECT_EQ(copy.chars(), copy.ptr());
  EXPECT_EQ(copy.view(), "19910315");
}

TEST(DateClock, TodayAndTimeComeFromTheLocalClock) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char expected[40];
  std::snprintf(expected, sizeof expected, "%04d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  Date today;
  today.set_today();
  EXPECT_EQ(today.view(), expected);  // (fails only across midnight)

  Str255 time;
  EXPECT_EQ(DateText::current_time(time), 0);
  ASSERT_EQ(time.len(), 8u);
  const std::string shown(time.view());
  EXPECT_EQ(shown[2], ':');
  EXPECT_EQ(shown[5], ':');
  for (int i : {0, 1, 3, 4, 6, 7}) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(shown[i]))) << shown;

  char small[3] = "ab";
  StrLen too_short(small, 2);
  EXPECT_EQ(DateText::current_time(too_short), err_out_of_memory);
}

}  // namespace
}  // namespace vx
