// The string family: counted runs of 8-bit characters behind one interface.
//
// Every general operation (assignment, comparison, number conversion,
// trimming, insertion, search) is written once against the nine virtual
// operations of Str, so a field of the current record, a fixed scratch buffer
// and a view of a NUL-terminated text are interchangeable. The concrete
// classes differ only in where the characters live and whether the length may
// change. Characters compare as unsigned bytes; lengths and positions are
// 16-bit unsigned.
//
// Invariants:
//   - the length never exceeds len_max() in a class whose length can change;
//     a class whose set_len always fails has len_max() == len();
//   - Str255 and Str10 keep a NUL in the last byte of their array, so their
//     characters can always be read as a NUL-terminated text;
//   - a StrAlloc without a block has maximum 0, else (16 << k) - 1 for its
//     block's size class k, and a NUL at position maximum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/base/number_text.h"

namespace vx {

struct DbContext;
class StrLen;

// The capital of an ASCII letter a to z; every other byte as it is (names, keywords and type
// letters of the file formats are ASCII).
inline char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// Whether the byte is one of the ASCII digits 0 to 9.
inline bool ascii_digit(char c) { return c >= '0' && c <= '9'; }

class Str {
 public:
  Str() = default;
  Str(const Str&) = default;
  Str& operator=(const Str&) = default;

  // The nine virtual operations, in slot order.
  virtual int32_t long_value() const;  // text_to_long of the characters
  virtual void changed();              // called before the characters are modified
  virtual int16_t decimals() const;    // decimals for a double assigned without a count
  virtual uint16_t len() const;        // length of the NUL-terminated text at ptr()
  virtual uint16_t len_max() const;    // largest length without growing; len()
  virtual bool is_null_ended() const;  // a NUL is guaranteed after the characters
  virtual char* ptr() const = 0;
  virtual int16_t set_len(uint16_t n);      // 0, or -1: the length cannot change
  virtual int16_t set_len_max(uint16_t n);  // 0, or negative: the storage cannot grow
  virtual ~Str() = default;

  std::string_view view() const { return {ptr(), len()}; }

  char first_char() const;  // NUL for an empty text
  bool is_true() const;     // first character is T, t, Y or y
  double double_value() const;

  // Byte-wise comparison; with an equal common part the shorter text is smaller.
  bool operator==(const Str& src) const;
  bool operator<(const Str& src) const;
  bool operator>(const Str& src) const;
  bool operator<=(const Str& src) const { return !(*this > src); }
  bool operator>=(const Str& src) const { return !(*this < src); }

  // Takes src's length if it can; a fixed length receives src left-justified,
  // blank-padded or cut. Returns the result of set_len.
  int16_t assign(const Str& src);
  int16_t assign(const char* text);
  // double_to_text into the current length; decimals < 0 uses decimals().
  void assign_double(double x, int16_t decimals);
  // format_long into the current length, zero-filled when zero_fill is set.
  void assign_long(int32_t value, bool zero_fill);
  void fill(char c);
  void trim();   // removes trailing blanks and NULs
  void upper();  // a-z become A-Z

  // View of count characters from start, clipped to this text; shares the
  // characters.
  StrLen substr(uint16_t start, uint16_t count) const;
  // Inserts src at pos; -1 when the text cannot grow by src's length (what
  // fits is kept).
  int16_t insert(const Str& src, uint16_t pos);
  int16_t append(const Str& src);
  // Overwrites from pos on, growing when needed; -1 when it cannot grow.
  int16_t replace(const Str& src, uint16_t pos);
  // Position of the first occurrence of src, 0 for an empty src, or -1.
  int16_t find(const Str& src) const;
  // Makes sure a NUL follows the characters; -1 when the last character had
  // to give way to it.
  int16_t null_ensure();

 protected:
  // Writes a NUL at position n when len_max() leaves room for it.
  void null_if_room(uint16_t n);
};

// View of a NUL-terminated text (or of none). Writing through a view of a
// constant text is the caller's error.
class StrPtr : public Str {
 public:
  explicit StrPtr(char* text) : text(text) {}
  explicit StrPtr(const char* text) : text(const_cast<char*>(text)) {}
  explicit StrPtr(std::nullptr_t) : text(nullptr) {}
  bool is_null_ended() const override { return true; }
  char* ptr() const override { return text; }

  char* text;
};

// View of a counted run of characters; its length cannot change.
class StrLen : public StrPtr {
 public:
  // A view of a buffer to be written (which may not hold text yet), of a
  // constant text, or of nothing.
  StrLen(char* text, uint16_t length) : StrPtr(text), length(length) {}
  StrLen(const char* text, uint16_t length) : StrPtr(text), length(length) {}
  StrLen(std::nullptr_t, uint16_t length) : StrPtr(nullptr), length(length) {}
  uint16_t len() const override { return length; }
  bool is_null_ended() const override { return false; }

  uint16_t length;
};

// View of a buffer of `maximum` characters whose length may change up to it.
class StrMax : public StrLen {
 public:
  StrMax(char* text, uint16_t length, uint16_t maximum) : StrLen(text, length), maximum(maximum) {}
  uint16_t len_max() const override { return maximum; }
  int16_t set_len(uint16_t n) override;

  uint16_t maximum;
};

// A growable string in a block from its context's string pools. The context
// must outlive it.
class StrAlloc : public StrMax {
 public:
  explicit StrAlloc(DbContext* context) : StrMax(nullptr, 0, 0), context(context) {}
  ~StrAlloc() override;
  StrAlloc(const StrAlloc&) = delete;
  StrAlloc& operator=(const StrAlloc&) = delete;

  int16_t set_len_max(uint16_t n) override;

  DbContext* context;

 private:
  void give_block_back();
};

// Size class of a request of `bytes` bytes: the smallest k with 16 << k >= bytes.
int16_t str_size_class(uint32_t bytes);

// Characters held inline in an array of capacity + 1 bytes, the last of which
// stays NUL.
template <uint16_t capacity>
class StrArray : public Str {
 public:
  StrArray() {
    chars[0] = 0;
    chars[capacity] = 0;
  }
  uint16_t len() const override { return length; }
  uint16_t len_max() const override { return capacity; }
  bool is_null_ended() const override { return true; }
  char* ptr() const override { return const_cast<char*>(chars); }
  int16_t set_len(uint16_t n) override {
    if (n > capacity) return -1;
    length = n;
    return 0;
  }

  uint16_t length = 0;
  char chars[capacity + 1];
};

// The engine's fixed scratch buffer.
class Str255 : public StrArray<255> {};
class Str10 : public StrArray<10> {};

// One character.
class StrChar : public Str {
 public:
  explicit StrChar(char character = 0) : character(character) {}
  uint16_t len() const override { return 1; }
  char* ptr() const override { return const_cast<char*>(&character); }

  char character;
};

}  // namespace vx
