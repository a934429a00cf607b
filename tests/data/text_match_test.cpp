// The text a Find looks for against field texts: whole field or anywhere, case ignored or kept.
#include "engine/data/text_match.h"

#include <gtest/gtest.h>

namespace {

struct MatchCase {
  const char* wanted;
  bool whole;
  bool match_case;
  const char* value;
  bool expected;
};

TEST(TextMatch, MatchesAsAskedTable) {
  const MatchCase cases[] = {
      {"smith", false, false, "John SMITH     ", true},
      {"smith", false, true, "John SMITH     ", false},
      {"SMITH", false, true, "John SMITH     ", true},
      {"smith", true, false, "John SMITH     ", false},
      {"smith", true, false, "  Smith   ", true},
      {"smith", true, false, "Smithers", false},
      {"ith", false, false, "SMITH", true},       // at the very end
      {"SMITHS", false, false, "SMITH", false},   // longer than the field
      {"", false, false, "anything", false},      // an empty text finds nothing
      {"x", true, false, "      ", false},        // a blank field
      {"12.5", true, false, "      12.50", false},
      {"12.5", false, false, "      12.50", true},
      {"s-m", false, false, "AS-MO", true},       // a non-letter head
      // The head in both cases, the first places not the match: lower after upper and back.
      {"sma", false, false, "Sm sMx smA", true},
      {"sma", false, false, "sm Smx SMa", true},
      {"sma", false, false, "sm Smx SMb s", false},
      {"Sma", false, true, "sma Smb Sma", true},   // the case kept: only the upper head
      {"Sma", false, true, "sma Smb sMa", false},
      {"\xE9t\xE9", false, true, "l'\xE9t\xE9", true},  // bytes beyond ASCII compare as they are
  };
  for (const MatchCase& c : cases) {
    const vx::TextMatch match(c.wanted, c.whole, c.match_case);
    EXPECT_EQ(match.matches(c.value), c.expected)
        << '"' << c.wanted << "\" in \"" << c.value << "\" whole " << c.whole << " case " << c.match_case;
  }
}

}  // namespace
