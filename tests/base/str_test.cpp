/*
 * Exercises the string classes through the interface they share, from views whose length is fixed
 * to a string that takes its blocks from the pools of a DbContext. Operations return 0 when the
 * result fits and -1 when it does not, and many cases check what is left in the buffer after a -1.
 * The StrAlloc tests use a fixture with a context of their own and look straight into its pool
 * slots to see which block sizes were used and given back. An error code pending in the context
 * blocks further growth, so tests that provoke an error clear it before going on.
 */
#include "engine/base/str.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/base/db_context.h"
#include "engine/base/error.h"
#include "engine/base/global_block.h"
#include "tests/support/message_recorder.h"

namespace vx {
namespace {

using test::MessageRecorder;
using test::ProgramEnded;

// Copies by length and not up to a NUL, so characters behind an embedded NUL are compared too.
std::string text_of(const Str& s) { return std::string(s.view()); }

// A Str whose changed() and decimals() can be watched.
class WatchedStr : public StrMax {
 public:
  WatchedStr(char* buffer, uint16_t length, uint16_t maximum) : StrMax(buffer, length, maximum) {}
  void changed() override { ++changes; }
  // Differs from the decimals the tests pass in, so a result with three places shows that this
  // value was used.
  int16_t decimals() const override { return 3; }
  int changes = 0;
};

TEST(Str, ViewsReportTheirLengthsAndTermination) {
  StrPtr text("hello");
  EXPECT_EQ(text.len(), 5);
  EXPECT_EQ(text.len_max(), 5);
  EXPECT_TRUE(text.is_null_ended());
  // A view has no say over its length, so even a shorter one is refused.
  EXPECT_EQ(text.set_len(3), -1);
  EXPECT_EQ(text.set_len_max(9), -1);
  // A null pointer counts as an empty text; first_char() gives NUL for it.
  StrPtr none(nullptr);
  EXPECT_EQ(none.len(), 0);
  EXPECT_EQ(none.first_char(), '\0');

  StrLen slice("hello", 2);
  EXPECT_EQ(text_of(slice), "he");
  EXPECT_EQ(slice.len_max(), 2);
  // The byte behind the slice is 'l' and not a NUL, so the text cannot be passed on as a C string.
  EXPECT_FALSE(slice.is_null_ended());
  EXPECT_EQ(slice.set_len(1), -1);

  Str255 scratch;
  EXPECT_EQ(scratch.len(), 0);
  EXPECT_EQ(scratch.len_max(), 255);
  EXPECT_TRUE(scratch.is_null_ended());
  EXPECT_EQ(scratch.chars[0], '\0');
  // The array has a byte more than the maximum length, so a full string of 255 still has its
  // terminator.
  EXPECT_EQ(scratch.chars[255], '\0');
  EXPECT_EQ(scratch.set_len(255), 0);
  EXPECT_EQ(scratch.set_len(256), -1);
  EXPECT_EQ(scratch.len(), 255);

  Str10 small;
  EXPECT_EQ(small.len_max(), 10);
  EXPECT_EQ(small.set_len(11), -1);
  EXPECT_EQ(small.set_len(10), 0);

  StrChar one('x');
  EXPECT_EQ(one.len(), 1);
  EXPECT_EQ(one.len_max(), 1);
  EXPECT_EQ(one.first_char(), 'x');
  EXPECT_EQ(one.set_len(2), -1);
}

TEST(StrMax, SetsItsLengthUpToItsMaximum) {
  char buffer[8] = "abcdefg";
  StrMax s(buffer, 3, 6);
  EXPECT_EQ(s.set_len(5), 0);
  EXPECT_EQ(s.len(), 5);
  // The NUL overwrites the 'f' at index 5. Going to 6 afterwards takes that NUL in as the sixth
  // character.
  EXPECT_EQ(buffer[5], '\0') << "NUL behind a length below the maximum";
  EXPECT_EQ(s.set_len(6), 0);
  // Index 6 lies behind the maximum and may belong to someone else, so the string must not write
  // there.
  EXPECT_EQ(buffer[6], 'g') << "no NUL at the maximum";
  EXPECT_EQ(s.set_len(7), -1);
  EXPECT_EQ(s.len(), 6);
}

TEST(Str, AssignsIntoGrowableAndFixedTargets) {
  char buffer[6] = "xxxxx";
  StrLen fixed(buffer, 5);
  // The length cannot become 2, hence the -1, but the text is still copied and the rest filled
  // with blanks.
  EXPECT_EQ(fixed.assign("AB"), -1);
  EXPECT_EQ(std::string(buffer, 5), "AB   ");
  fixed.assign("ABCDEFG");
  EXPECT_EQ(std::string(buffer, 5), "ABCDE");

  Str10 small;
  // Twelve characters exceed the maximum, so the length stays what it was and the copy is cut to
  // it. That length is 0 here, so nothing is copied, not even the first ten characters.
  EXPECT_EQ(small.assign("123456789012"), -1);
  EXPECT_EQ(small.len(), 0) << "an empty Str10 stays empty";
  EXPECT_EQ(small.assign("1234567890"), 0);
  EXPECT_EQ(text_of(small), "1234567890");
  EXPECT_EQ(small.assign("abc"), 0);
  EXPECT_EQ(text_of(small), "abc");
  EXPECT_STREQ(small.chars, "abc");

  Str255 scratch;
  scratch.assign("some text");
  // The source is a view of bytes 5 to 8 of the target itself, so it has to survive the target's
  // own change from 9 characters to 4.
  EXPECT_EQ(scratch.assign(scratch.substr(5, 4)), 0) << "a source inside the target";
  EXPECT_EQ(text_of(scratch), "text");
  // The cast picks the const char* form of assign; null is taken as empty text and is no failure.
  EXPECT_EQ(scratch.assign(static_cast<const char*>(nullptr)), 0);
  EXPECT_EQ(scratch.len(), 0);
}

TEST(Str, ModifyingOperationsCallChangedFirst) {
  char buffer[16] = "abc";
  WatchedStr s(buffer, 3, 15);
  s.assign("x");
  s.fill('y');
  s.trim();
  s.upper();
  s.insert(StrPtr("z"), 0);
  s.replace(StrPtr("q"), 0);
  s.assign_long(1, false);
  s.assign_double(1, 0);
  // Eight operations were called. An operation built on another may report more than once, so only
  // the lower bound is fixed.
  EXPECT_GE(s.changes, 8);
  const int before = s.changes;
  s.set_len(2);
  EXPECT_EQ(s.changes, before) << "set_len never calls changed()";
}

TEST(Str, AssignsNumbersIntoTheCurrentLength) {
  struct Case {
    int32_t value;
    bool zero_fill;
    const char* text;
  };
  const Case cases[] = {{7, false, "   7"},
                        {-123, false, "-123"},
                        {12345, false, "****"},
                        {7, true, "0007"},
                        {-7, true, "****"}};
  for (const Case& c : cases) {
    Str255 s;
    // The number is laid out in the current length and not in the maximum of 255, so the length
    // has to be set first.
    s.set_len(4);
    s.assign_long(c.value, c.zero_fill);
    EXPECT_EQ(text_of(s), c.text) << c.value;
    EXPECT_EQ(s.chars[4], '\0');
  }

  char buffer[16] = {};
  WatchedStr own_decimals(buffer, 8, 15);
  own_decimals.assign_double(3.14159, -1);
  EXPECT_EQ(text_of(own_decimals), "   3.142") << "decimals -1 uses the object's decimals()";
  own_decimals.assign_double(3.14159, 1);
  EXPECT_EQ(text_of(own_decimals), "     3.1");
}

TEST(Str, ReadsNumbersAndLogicals) {
  EXPECT_EQ(StrPtr("  12ab").long_value(), 12);
  EXPECT_EQ(StrPtr("").long_value(), 0);
  // The 5 is character 128, just behind the limit; read in full, the text would give 5.
  const std::string long_text = std::string(127, '0') + "5";
  EXPECT_EQ(StrPtr(long_text.c_str()).long_value(), 0) << "only the first 127 characters are read";
  EXPECT_DOUBLE_EQ(StrPtr(" -2.5").double_value(), -2.5);
  const std::string double_text = std::string(49, ' ') + "5";
  EXPECT_DOUBLE_EQ(StrPtr(double_text.c_str()).double_value(), 0) << "only the first 49 characters are read";
  // The first character alone decides: "Yes" counts as true, while " Y" does not because a leading
  // blank is not skipped.
  for (const char* yes : {"Y", "y", "T", "t", "Yes"}) EXPECT_TRUE(StrPtr(yes).is_true()) << yes;
  for (const char* no : {"", "F", "N", " Y"}) EXPECT_FALSE(StrPtr(no).is_true()) << no;
}

TEST(Str, ComparesAsUnsignedBytesWithTheShorterFirst) {
  struct Case {
    const char* a;
    const char* b;
    int order;  // -1: a < b, 0: equal, 1: a > b
  };
  // "\x80" is 128 as an unsigned byte and sorts behind 'z' with 122; as a signed char it would be
  // negative and sort before it. A trailing blank counts as a character, so "AB " is greater than
  // "AB" and no padding takes place.
  const Case cases[] = {
      {"ABC", "ABCD", -1}, {"ABD", "ABCD", 1}, {"AB ", "AB", 1}, {"AB", "AB", 0},
      {"", "", 0},         {"", "A", -1},      {"\x80", "z", 1}, {"\xff", "\x7f", 1},
  };
  for (const Case& c : cases) {
    const StrPtr a(c.a), b(c.b);
    // One expected order drives all six operators, so they cannot contradict each other for any
    // pair.
    EXPECT_EQ(a == b, c.order == 0) << c.a << " vs " << c.b;
    EXPECT_EQ(a != b, c.order != 0) << c.a << " vs " << c.b;
    EXPECT_EQ(a < b, c.order < 0) << c.a << " vs " << c.b;
    EXPECT_EQ(a > b, c.order > 0) << c.a << " vs " << c.b;
    EXPECT_EQ(a <= b, c.order <= 0) << c.a << " vs " << c.b;
    EXPECT_EQ(a >= b, c.order >= 0) << c.a << " vs " << c.b;
  }
  Str255 same;
  same.assign("ABC");
  EXPECT_TRUE(same == StrPtr("ABC")) << "different classes compare by their characters";
}

TEST(Str, FillsTrimsAndUpperCases) {
  Str255 s;
  s.assign("AB  ");
  s.trim();
  EXPECT_EQ(text_of(s), "AB");
  // Trimming takes NULs as well as blanks from the end. The source needs an explicit length of 5,
  // since a StrPtr would end at the first NUL.
  s.assign(StrLen("AB\0 \0", 5));
  s.trim();
  EXPECT_EQ(s.len(), 2);
  s.assign("   ");
  s.trim();
  EXPECT_EQ(s.len(), 0);

  // The length cannot shrink here, so the trailing blanks become NULs instead. The '#' behind the
  // four characters must stay.
  char buffer[5] = {'A', 'B', ' ', ' ', '#'};
  StrLen fixed(buffer, 4);
  fixed.trim();
  EXPECT_EQ(fixed.len(), 4) << "a fixed length stays";
  EXPECT_EQ(std::string(buffer, 5), std::string("AB\0\0#", 5));

  // The byte 0xe4 is a letter in some character sets but stays as it is, because only a to z are
  // changed.
  s.assign("abc-xyz\xe4");
  s.upper();
  EXPECT_EQ(text_of(s), "ABC-XYZ\xe4");
  s.fill('*');
  EXPECT_EQ(text_of(s), "********");
}

// upper() works on whole words where it can: every byte value, at every place in a word and in
// the bytes after the last whole word, changes only when it is a-z, and nothing past the
// length is touched.
TEST(Str, UpperChangesOnlyTheLettersAToZ) {
  // The lengths lie below, at and above one 8-byte word; 23 leaves seven bytes after two words,
  // and 256 is a whole number of words.
  for (const uint16_t length :
       {uint16_t{1}, uint16_t{7}, uint16_t{8}, uint16_t{9}, uint16_t{23}, uint16_t{256}}) {
    std::string text(length + 1u, '#');
    // Steps of 7 reach all 256 byte values before one repeats, so the text of length 256 holds
    // each value once.
    for (uint16_t pos = 0; pos < length; ++pos) text[pos] = static_cast<char>((pos * 7 + length) % 256);
    std::string expected = text;
    for (uint16_t pos = 0; pos < length; ++pos)
      if (expected[pos] >= 'a' && expected[pos] <= 'z') expected[pos] = static_cast<char>(expected[pos] - 32);
    StrLen(text.data(), length).upper();
    EXPECT_EQ(text, expected) << "length " << length;
  }
}

TEST(Str, SubstrIsAClippedView) {
  const StrPtr text("abcdefghijkl");  // 12 characters
  struct Case {
    uint16_t start, count;
    const char* part;
  };
  // From position 10 only two of the five characters asked for are left. The last case adds up to
  // 65536, which would wrap to 0 in 16 bits, so the clipping must not depend on a 16-bit sum of
  // start and count.
  const Case cases[] = {{0, 3, "abc"}, {10, 5, "kl"}, {20, 5, ""},
                        {12, 1, ""},   {3, 0, ""},    {1, 65535, "bcdefghijkl"}};
  for (const Case& c : cases)
    EXPECT_EQ(text_of(text.substr(c.start, c.count)), c.part) << c.start << "," << c.count;
  EXPECT_EQ(text.substr(2, 2).ptr(), text.ptr() + 2) << "shares the characters";
}

TEST(Str, InsertsAppendsAndReplaces) {
  Str255 s;
  s.assign("ADE");
  EXPECT_EQ(s.insert(StrPtr("BC"), 1), 0);
  EXPECT_EQ(text_of(s), "ABCDE");
  EXPECT_EQ(s.append(StrPtr("FG")), 0);
  EXPECT_EQ(text_of(s), "ABCDEFG");
  EXPECT_STREQ(s.chars, "ABCDEFG");
  EXPECT_EQ(s.replace(StrPtr("xy"), 1), 0);
  EXPECT_EQ(text_of(s), "AxyDEFG");
  // Position 6 is the last of seven characters: the G is overwritten and the length grows to 9.
  EXPECT_EQ(s.replace(StrPtr("123"), 6), 0) << "grows when it can";
  EXPECT_EQ(text_of(s), "AxyDEF123");

  char buffer[7] = "abcdef";
  StrLen fixed(buffer, 6);
  EXPECT_EQ(fixed.insert(StrPtr("XY"), 2), -1);
  EXPECT_EQ(std::string(buffer, 6), "abXYcd") << "the tail pushed beyond the end is lost";
  // Inserting at 3 leaves room for three of the seven characters, and the old tail is lost
  // completely.
  EXPECT_EQ(fixed.insert(StrPtr("1234567"), 3), -1);
  EXPECT_EQ(std::string(buffer, 6), "abX123") << "the inserted part is cut to the room";
  EXPECT_EQ(fixed.replace(StrPtr("QRS"), 4), -1);
  EXPECT_EQ(std::string(buffer, 6), "abX1QR") << "only what fits is overwritten";
  // Position 9 is past the end of the six characters, so nothing is written.
  EXPECT_EQ(fixed.replace(StrPtr("Z"), 9), -1);
  EXPECT_EQ(std::string(buffer, 6), "abX1QR");
  EXPECT_EQ(fixed.replace(StrPtr("zz"), 0), 0);
  EXPECT_EQ(std::string(buffer, 6), "zzX1QR");

  Str10 full;
  full.assign("0123456789");
  EXPECT_EQ(full.append(StrPtr("x")), -1);
  EXPECT_EQ(text_of(full), "0123456789");
  EXPECT_EQ(full.chars[10], '\0');
}

TEST(Str, FindsTheFirstOccurrence) {
  const StrPtr text("ABCBC");
  EXPECT_EQ(text.find(StrPtr("BC")), 1);
  // An empty text is found at the start, and one longer than the text searched is not found at
  // all.
  EXPECT_EQ(text.find(StrPtr("")), 0);
  EXPECT_EQ(text.find(StrPtr("ABCBCD")), -1);
  EXPECT_EQ(text.find(StrPtr("CB")), 2);
  EXPECT_EQ(text.find(StrPtr("ABCBC")), 0);
  EXPECT_EQ(text.find(StrPtr("X")), -1);
}

TEST(Str, NullEnsureMakesRoomForTheTerminator) {
  Str255 scratch;
  EXPECT_EQ(scratch.null_ensure(), 0);
  StrPtr text("abc");
  EXPECT_EQ(text.null_ensure(), 0);

  char buffer[4] = {'A', 'B', 'C', 'D'};
  StrLen view(buffer, 3);
  // The view fills its three bytes and must not touch the D behind them, so the terminator takes
  // the place of the last character. The length stays 3, and -1 tells the caller that a character
  // was lost.
  EXPECT_EQ(view.null_ensure(), -1);
  EXPECT_EQ(view.len(), 3);
  EXPECT_EQ(std::string(buffer, 4), std::string("AB\0D", 4)) << "the C gives way";

  char roomy[5] = "ABCD";
  StrMax with_room(roomy, 2, 4);
  EXPECT_EQ(with_room.null_ensure(), 0);
  EXPECT_EQ(roomy[2], '\0');

  MessageRecorder recorder;
  // A fixed view of length 0 has no byte to give up for a terminator, so the program ends; the
  // recorder is in place beforehand to catch the message.
  StrLen empty(buffer, 0);
  EXPECT_THROW(empty.null_ensure(), ProgramEnded);
  EXPECT_EQ(recorder.end_text(), "Error #-950, Unexpected Result, Str::null_ensure() ");
}

class StrAllocTest : public ::testing::Test {
 protected:
  // Members are destroyed in reverse order, so the recorder outlives the context and is still
  // there while the context is torn down.
  MessageRecorder recorder;
  DbContext context;

  MemPool* string_pool(int size_class) const {
    // The slots of the string sizes lie side by side, so class 1, the 32-byte blocks, is one slot
    // behind class 0.
    return context.pool_slots[pool_slot_first_string + size_class];
  }
};

TEST_F(StrAllocTest, SizeClassesArePowersOfTwoFromSixteen) {
  struct Case {
    uint32_t bytes;
    int16_t size_class;
  };
  // Class n stands for blocks of 16 << n bytes: 17 bytes no longer fit 16 and go to class 1, and
  // 65535 bytes need class 12 with 65536.
  const Case cases[] = {{0, 0},  {1, 0},    {16, 0},     {17, 1},    {32, 1},
                        {33, 2}, {1024, 6}, {32768, 11}, {65535, 12}};
  for (const Case& c : cases) EXPECT_EQ(str_size_class(c.bytes), c.size_class) << c.bytes;
}

TEST_F(StrAllocTest, StartsEmptyAndGrowsIntoLargerClasses) {
  StrAlloc s(&context);
  EXPECT_EQ(s.ptr(), nullptr);
  EXPECT_EQ(s.len(), 0);
  EXPECT_EQ(s.len_max(), 0);

  // 20 characters and a terminator make 21 bytes, which go into a 32-byte block; one byte is kept
  // for the NUL, so the maximum is 31.
  ASSERT_EQ(s.set_len(20), 0);
  EXPECT_EQ(s.len_max(), 31);
  ASSERT_NE(string_pool(1), nullptr);
  EXPECT_EQ(string_pool(1)->unit_size, 32);
  EXPECT_EQ(string_pool(1)->initial_count, 6);
  EXPECT_EQ(s.ptr()[31], '\0');
  std::memcpy(s.ptr(), "twenty characters...", 20);
  char* small_block = s.ptr();

  ASSERT_EQ(s.set_len(40), 0);
  EXPECT_EQ(s.len_max(), 63);
  EXPECT_EQ(std::string(s.ptr(), 20), "twenty characters...") << "the text moves with it";
  ASSERT_NE(string_pool(2), nullptr);
  EXPECT_EQ(string_pool(2)->growth_count, 4);
  // A pool hands out the unit last given back, so taking one unit shows whether the old block was
  // returned. It goes back at once to leave the pool as it was.
  EXPECT_EQ(take_unit(string_pool(1)), small_block) << "the 32-byte block went back to its pool";
  give_unit(string_pool(1), small_block);

  ASSERT_EQ(s.set_len(10), 0);
  EXPECT_EQ(s.len_max(), 63) << "it never shrinks but to nothing";
  // Only a maximum of 0 gives up the block; a shorter length keeps it for later growth.
  ASSERT_EQ(s.set_len_max(0), 0);
  EXPECT_EQ(s.ptr(), nullptr);
  EXPECT_EQ(s.len(), 0);
  EXPECT_EQ(s.len_max(), 0);
}

TEST_F(StrAllocTest, TakesItsCountsPerClassFromTheTable) {
  const int16_t counts[] = {8, 6, 4, 3, 2, 1, 1};
  for (int size_class = 0; size_class < 7; ++size_class) {
    StrAlloc s(&context);
    // One character less than the block size fills the block with its terminator: class 3 gets 127
    // characters for 128 bytes. One more would move the string to the next class.
    ASSERT_EQ(s.set_len(static_cast<uint16_t>((16 << size_class) - 1)), 0) << size_class;
    ASSERT_NE(string_pool(size_class), nullptr);
    EXPECT_EQ(string_pool(size_class)->initial_count, counts[size_class]) << size_class;
    EXPECT_EQ(string_pool(size_class)->growth_count, counts[size_class]) << size_class;
  }
}

TEST_F(StrAllocTest, AssignsAndAppendsAnyLength) {
  StrAlloc s(&context);
  const std::string long_name(300, 'n');
  ASSERT_EQ(s.assign(long_name.c_str()), 0);
  EXPECT_EQ(text_of(s), long_name);
  // 300 characters and the NUL need 301 bytes and get a block of 512, so the four characters
  // appended next fit without a move.
  EXPECT_EQ(s.len_max(), 511);
  ASSERT_EQ(s.append(StrPtr(".DBF")), 0);
  EXPECT_EQ(text_of(s), long_name + ".DBF");
  EXPECT_EQ(s.null_ensure(), 0);
  EXPECT_EQ(s.ptr()[304], '\0');

  StrAlloc full(&context);
  full.set_len(15);
  EXPECT_EQ(full.len_max(), 15);
  EXPECT_EQ(full.null_ensure(), 0);
  EXPECT_EQ(full.len_max(), 31) << "null_ensure grows a full block";
}

TEST_F(StrAllocTest, RefusesToGrowWhileAnErrorIsPending) {
  StrAlloc s(&context);
  s.assign("abc");
  context.error_code = err_reading_file;
  // The block for "abc" holds 15 characters, so 100 needs a larger one, and the pending error
  // stops that request before it starts.
  EXPECT_EQ(s.set_len(100), -1);
  EXPECT_EQ(s.len(), 3);
  EXPECT_EQ(text_of(s), "abc");
  EXPECT_EQ(recorder.count(), 0u) << "refused without reporting again";
}

TEST_F(StrAllocTest, ReportsOutOfMemoryForLengthsItCannotHold) {
  StrAlloc s(&context);
  s.assign("keep");
  // set_len_max returns the error code itself, while set_len below returns -1 for the same
  // failure.
  EXPECT_EQ(s.set_len_max(65535), err_out_of_memory);
  EXPECT_EQ(context.error_code, err_out_of_memory);
  EXPECT_EQ(recorder.last_text(), "Error #-920\nOut of Memory\n");
  EXPECT_TRUE(recorder.messages().back().system_modal);
  EXPECT_EQ(text_of(s), "keep");
  // Without clearing the code the next call would be refused for the pending error and would not
  // test its own length.
  swap_error_code(&context, 0);

  // 32768 characters and more would need a 65536-byte block.
  EXPECT_EQ(s.set_len(40000), -1);
  EXPECT_EQ(context.error_code, err_out_of_memory);
  EXPECT_EQ(text_of(s), "keep");
  swap_error_code(&context, 0);

  // With the terminator this is 32768 bytes, exactly class 11 and the largest that works.
  EXPECT_EQ(s.set_len(32767), 0);
  EXPECT_EQ(s.len_max(), 32767);
}

TEST_F(StrAllocTest, AnEmptyStringGivesItsBlockBackBeforeGrowing) {
  StrAlloc s(&context);
  s.set_len(20);
  // A length of 0 keeps the block, unlike set_len_max(0), so the string still owns 32 bytes here
  // without any text worth copying.
  s.set_len(0);
  char* old_block = s.ptr();
  ASSERT_EQ(s.set_len(40), 0);
  EXPECT_EQ(take_unit(string_pool(1)), old_block);
  give_unit(string_pool(1), old_block);
}

TEST_F(StrAllocTest, ContextReleasesItsStringPools) {
  const auto use_a_context = [] {
    DbContext own;
    StrAlloc a(&own), b(&own);
    a.set_len(5000);
    b.set_len(100);
    // The count is taken before the strings and the context are destroyed, so it still includes
    // their blocks. The strings are declared after the context and go before it, while it still
    // has the pools their blocks return to.
    return global_blocks_in_use();
  };
  use_a_context();  // pool records are carved ten at a time and kept: have them first
  const int32_t before = global_blocks_in_use();
  // 5000 characters need an 8192-byte block and 100 a 128-byte one; these are two pools with one
  // block each, hence 2 more.
  EXPECT_EQ(use_a_context(), before + 2);
  EXPECT_EQ(global_blocks_in_use(), before);
}

}  // namespace
}  // namespace vx
