/*
 * Carries out the general string operations through the virtual operations alone, so the same code
 * serves fixed, viewed and growable texts. The modifying methods call changed() before touching
 * characters. Those that resize ask set_len first and only then read len() and ptr() again,
 * because the request may be refused and growth may move the characters to another block. For a
 * growable string, StrMax::set_len and StrAlloc::set_len_max work as a pair: the first asks for
 * room, the second swaps the block for one from the context's pool of the right size class, and
 * the first then sets the length.
 */
#include "engine/base/str.h"

#include <algorithm>
#include <cstring>

#include "engine/base/db_context.h"
#include "engine/base/error.h"
#include "engine/base/mem_pool.h"

namespace vx {

namespace {

constexpr uint32_t length_limit = 65535;

// Units per pool allocation for each string size class (first and growth count).
int16_t units_per_block(int16_t size_class) {
  // Small blocks are pooled in larger groups: class 0 (16 bytes) takes 8 units at a time, class 4
  // (256 bytes) takes 2, and from class 5 on each allocation holds one.
  static constexpr int16_t counts[] = {8, 6, 4, 3, 2};
  return size_class < 5 ? counts[size_class] : 1;
}

}  // namespace

// ---- virtual operations: the base behaviour ----

int32_t Str::long_value() const { return text_to_long(ptr(), len()); }

void Str::changed() {}

int16_t Str::decimals() const { return 0; }

// The scan stops at length_limit, so a longer text counts as 65535 characters and the result fits
// 16 bits. A null pointer counts as empty.
uint16_t Str::len() const {
  const char* p = ptr();
  return p ? static_cast<uint16_t>(strnlen(p, length_limit)) : 0;
}

uint16_t Str::len_max() const { return len(); }

bool Str::is_null_ended() const { return false; }

// Refuses even the present length. Callers therefore treat -1 as "work within len()" and not as a
// reason to stop.
int16_t Str::set_len(uint16_t) { return -1; }

int16_t Str::set_len_max(uint16_t) { return -1; }

// ---- non-virtual operations ----

void Str::null_if_room(uint16_t n) {
  // In a view with len_max() equal to len() nothing is written, so changing a substr view leaves
  // the character after it alone.
  if (len_max() > n) ptr()[n] = 0;
}

char Str::first_char() const {
  const char* p = ptr();
  return p != nullptr && len() > 0 ? p[0] : '\0';
}

bool Str::is_true() const {
  const char c = first_char();
  return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

double Str::double_value() const { return text_to_double(ptr(), len()); }

bool Str::operator==(const Str& src) const {
  // The test for n == 0 keeps memcmp away from the null pointers that empty texts may have.
  const uint16_t n = len();
  return n == src.len() && (n == 0 || std::memcmp(ptr(), src.ptr(), n) == 0);
}

namespace {

// Negative, 0 or positive as a sorts before, with or after b.
int compare(const Str& a, const Str& b) {
  const uint16_t a_len = a.len();
  const uint16_t b_len = b.len();
  const uint16_t common = std::min(a_len, b_len);
  if (common > 0) {
    const int bytes = std::memcmp(a.ptr(), b.ptr(), common);  // memcmp compares unsigned bytes
    if (bytes != 0) return bytes;
  }
  // Reached when the common part is equal; the subtraction is done in int, so it can be negative.
  // "AB" against "ABC" gives 2 - 3 = -1.
  return static_cast<int>(a_len) - static_cast<int>(b_len);
}

}  // namespace

bool Str::operator<(const Str& src) const { return compare(*this, src) < 0; }

bool Str::operator>(const Str& src) const { return compare(*this, src) > 0; }

// A refused length does not stop the copy: "AB" assigned to a fixed text of 5 characters leaves
// "AB" and three blanks, and the -1 from set_len is still returned.
int16_t Str::assign(const Str& src) {
  changed();
  const uint16_t n = src.len();
  const int16_t result = set_len(n);
  const uint16_t m = len();
  char* target = ptr();
  if (m > n) {
    // Copy first, then blank the rest, so a source inside the target survives.
    if (n > 0) std::memmove(target, src.ptr(), n);
    std::memset(target + n, ' ', m - n);
  } else if (m > 0) {
    std::memmove(target, src.ptr(), m);
  }
  null_if_room(m);
  return result;
}

int16_t Str::assign(const char* text) { return assign(StrPtr(text)); }

// The current length is the field width and is never changed here, so the caller must set it
// beforehand.
void Str::assign_double(double x, int16_t decimals_wanted) {
  changed();
  if (decimals_wanted < 0) decimals_wanted = decimals();
  const uint16_t n = len();
  // The layout takes a signed 16-bit width; without the limit a length above 32767 would turn
  // negative.
  double_to_text(x, ptr(), static_cast<int16_t>(std::min<uint16_t>(n, INT16_MAX)), decimals_wanted);
  null_if_room(n);
}

void Str::assign_long(int32_t value, bool zero_fill) {
  changed();
  const uint16_t n = len();
  const int16_t width = static_cast<int16_t>(std::min<uint16_t>(n, INT16_MAX));
  // The sign of the width selects the filling: 42 in 5 characters becomes "00042" with -5 and
  // three blanks followed by "42" with 5.
  format_long(value, ptr(), zero_fill ? static_cast<int16_t>(-width) : width);
  null_if_room(n);
}

void Str::fill(char c) {
  changed();
  const uint16_t n = len();
  if (n > 0) std::memset(ptr(), c, n);
  null_if_room(n);
}

// Works backwards and overwrites each trailing blank with a NUL before asking for the shorter
// length. Where set_len is refused, the NULs still mark the end, and a StrPtr becomes shorter
// through them.
void Str::trim() {
  changed();
  char* p = ptr();
  for (uint16_t pos = len(); pos > 0; --pos) {
    if (p[pos - 1] != ' ' && p[pos - 1] != '\0') {
      set_len(pos);
      return;
    }
    p[pos - 1] = '\0';
  }
  set_len(0);
}

void Str::upper() {
  changed();
  char* p = ptr();
  const uint16_t n = len();
  // Eight bytes at a time, without a branch per byte. In each byte of a word, the low seven
  // bits plus 0x80 - 'a' reach the top bit from 'a' on, plus 0x80 - 'z' - 1 from past 'z' on
  // (no sum carries into the next byte); a byte that has the top bit itself is no letter. The
  // top bits of a-z, moved down to 0x20, turn the letters into capitals.
  constexpr uint64_t ones = 0x0101010101010101u;
  constexpr uint64_t top_bits = 0x80 * ones;
  uint16_t pos = 0;
  for (; pos + 8 <= n; pos += 8) {
    uint64_t word;
    std::memcpy(&word, p + pos, sizeof word);
    const uint64_t low_bits = word & ~top_bits;
    const uint64_t from_a = low_bits + (0x80 - 'a') * ones;
    const uint64_t past_z = low_bits + (0x80 - 'z' - 1) * ones;
    // For 'a' (0x61) the sums are 0x80 and 0x66, so the top bit survives, moves down to 0x20 and
    // gives 0x41, 'A'. For '{' (0x7B) the second sum is also 0x80, which rules it out.
    const uint64_t letters = from_a & ~past_z & ~word & top_bits;
    word ^= letters >> 2;
    std::memcpy(p + pos, &word, sizeof word);
  }
  for (; pos < n; ++pos) {
    const auto c = static_cast<unsigned char>(p[pos]);
    // The subtraction wraps in 8 bits, so a byte below 'a' becomes large and one comparison checks
    // both ends of the range. This loop handles the last 0 to 7 bytes.
    const auto is_lower = static_cast<unsigned char>(static_cast<unsigned char>(c - 'a') < 26);
    p[pos] = static_cast<char>(c ^ static_cast<unsigned char>(is_lower << 5));
  }
}

StrLen Str::substr(uint16_t start, uint16_t count) const {
  const uint16_t n = len();
  uint16_t length = count;
  // The sum is taken in 32 bits so that it cannot wrap. In a text of 10, start 8 with count 5
  // gives 2 characters, and start 12 gives an empty view at the end.
  if (static_cast<uint32_t>(start) + count > n) length = start < n ? static_cast<uint16_t>(n - start) : 0;
  return StrLen(ptr() + (start < n ? start : n), length);
}

// Inserting "CD" at 2 into "ABEF" gives "ABCDEF" if the text can grow. With a fixed length of 4
// the room after position 2 is 2, so the insertion takes it all, the tail is dropped, and "ABCD"
// remains with -1.
int16_t Str::insert(const Str& src, uint16_t pos) {
  changed();
  const uint16_t old_len = len();
  if (pos > old_len) pos = old_len;
  const uint16_t n = src.len();
  const int16_t result = static_cast<uint32_t>(old_len) + n > length_limit
                             ? int16_t{-1}
                             : set_len(static_cast<uint16_t>(old_len + n));
  const uint16_t new_len = len();
  char* p = ptr();
  // What does not fit within the new length is lost: first the end of the
  // tail, then the end of the inserted text.
  const uint16_t room = new_len > pos ? static_cast<uint16_t>(new_len - pos) : 0;
  const uint16_t inserted = std::min(n, room);
  const uint16_t tail =
      std::min<uint16_t>(static_cast<uint16_t>(old_len - pos), static_cast<uint16_t>(room - inserted));
  // The tail has to move before the insertion is written, or its first characters would be
  // overwritten.
  if (tail > 0) std::memmove(p + pos + inserted, p + pos, tail);
  if (inserted > 0) std::memmove(p + pos, src.ptr(), inserted);
  null_if_room(new_len);
  return result;
}

int16_t Str::append(const Str& src) { return insert(src, len()); }

// The text grows only when the new characters pass its end. If that is refused, the part within
// the current length is still written: "XYZ" at 3 in a fixed "ABCDE" gives "ABCXY" and -1.
int16_t Str::replace(const Str& src, uint16_t pos) {
  changed();
  uint16_t cur = len();
  const uint16_t n = src.len();
  int16_t result = 0;
  if (static_cast<uint32_t>(pos) + n > length_limit) {
    result = -1;
  } else if (pos + n > cur) {
    result = set_len(static_cast<uint16_t>(pos + n));
    cur = len();
  }
  uint16_t copy = n;
  if (result < 0) copy = pos < cur ? std::min<uint16_t>(n, static_cast<uint16_t>(cur - pos)) : 0;
  if (copy > 0) std::memmove(ptr() + pos, src.ptr(), copy);
  null_if_room(cur);
  return result;
}

int16_t Str::find(const Str& src) const {
  const uint16_t n = len();
  const uint16_t m = src.len();
  if (m == 0) return 0;
  if (m > n) return -1;
  const char* p = ptr();
  const char* s = src.ptr();
  // The bound keeps memcmp inside the text, and the 32-bit counter keeps start + m from wrapping.
  for (uint32_t start = 0; start + m <= n; ++start)
    if (std::memcmp(p + start, s, m) == 0) return static_cast<int16_t>(start);
  return -1;
}

int16_t Str::null_ensure() {
  if (is_null_ended()) return 0;
  changed();
  const uint16_t n = len();
  if (len_max() > n) {
    ptr()[n] = '\0';
    return 0;
  }
  // Only the capacity is asked to grow, the length stays n. The result is ignored because the next
  // test of len_max() tells whether room appeared.
  if (n < length_limit) set_len_max(static_cast<uint16_t>(n + 1));  // 65536 has no 16-bit form
  if (len_max() > n) {
    ptr()[n] = '\0';
    return 0;
  }
  // An empty text without room has no last character to give up for the NUL.
  if (n == 0) fatal_error(err_unexpected_result, "Str::null_ensure()");
  ptr()[n - 1] = '\0';
  return -1;
}

// ---- StrMax ----

int16_t StrMax::set_len(uint16_t n) {
  if (n <= maximum) {
    length = n;
    // At n == maximum a plain buffer has no byte left for a NUL, while a StrAlloc block already
    // holds one there.
    if (n < maximum) text[n] = '\0';
    return 0;
  }
  // Checking the new maximum as well ensures that the repeated call ends in the first branch
  // instead of recursing again.
  if (set_len_max(n) != 0 || n > maximum) return -1;
  return set_len(n);
}

// ---- StrAlloc ----

int16_t str_size_class(uint32_t bytes) {
  // 16 bytes give class 0, 17 give class 1 and 100 give class 3 (128 bytes).
  int16_t k = 0;
  while ((uint64_t{16} << k) < bytes) ++k;
  return k;
}

StrAlloc::~StrAlloc() { give_block_back(); }

void StrAlloc::give_block_back() {
  if (text == nullptr) return;
  // The pool is found from maximum, so this must run before maximum changes: 31 gives class 1, the
  // class of the 32-byte block it came from.
  give_unit(context->pool_slots[pool_slot_first_string + str_size_class(maximum)], text);
  text = nullptr;
}

int16_t StrAlloc::set_len_max(uint16_t n) {
  if (context->error_code != 0) return -1;
  if (n == length_limit) return report_error(context, err_out_of_memory);
  if (n == 0) {
    give_block_back();
    length = 0;
    maximum = 0;
    return 0;
  }
  if (length == 0) {
    // Nothing to keep; a block given back leaves no room.
    give_block_back();
    maximum = 0;
  }
  // One byte more than n is requested for the closing NUL: 15 characters fit a 16-byte block, 16
  // need one of 32 bytes with a maximum of 31.
  const int16_t size_class = str_size_class(static_cast<uint32_t>(n) + 1);
  if (size_class >= pool_slot_string_classes) return report_error(context, err_out_of_memory);
  MemPool*& slot = context->pool_slots[pool_slot_first_string + size_class];
  const uint32_t block_bytes = uint32_t{16} << size_class;
  if (slot == nullptr) {
    if (block_bytes > length_limit) return report_error(context, err_out_of_memory);
    const int16_t count = units_per_block(size_class);
    slot = acquire_pool(count, static_cast<uint16_t>(block_bytes), count, false);
    if (slot == nullptr) return report_error(context, err_out_of_memory);
  }
  char* block = static_cast<char*>(take_unit(slot));
  if (block == nullptr) return report_error(context, err_out_of_memory);
  const uint16_t new_maximum = static_cast<uint16_t>(block_bytes - 1);
  // A request below the present length moves to a smaller block and cuts the text to what it
  // holds.
  if (length > new_maximum) length = new_maximum;
  if (length > 0) std::memcpy(block, text, length);
  // The old block goes back only after its characters are copied, and before text and maximum are
  // replaced, since both identify it.
  give_block_back();
  text = block;
  maximum = new_maximum;
  text[maximum] = '\0';
  return 0;
}

}  // namespace vx
