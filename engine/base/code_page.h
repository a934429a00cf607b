// Text conversion between a table's code page and UTF-8, through the C library's iconv.
//
// A table stores 8-bit text in the code page of the program that wrote it (DOS 437 or 850,
// Windows 1252, UTF-8, ...). What people read is UTF-8, and text they type (UTF-8) must be
// turned into the table's code page before the engine compares it with stored bytes.
//
// For a single-byte code page every byte has a fixed UTF-8 form, so the conversion of stored
// text is a table lookup built once with iconv; bytes the code page leaves undefined become
// U+FFFD. Multi-byte code pages go through iconv value by value. A few single-byte code pages
// that the C library lacks (Macintosh Greek) are tables of their own.
#pragma once

#include <iconv.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

class CodePage {
 public:
  // given: a number (850 → CP850) or a name iconv knows. None when iconv knows neither.
  static std::optional<CodePage> open(const std::string& given);

  CodePage(CodePage&& other) noexcept;
  CodePage& operator=(CodePage&&) = delete;
  CodePage(const CodePage&) = delete;
  ~CodePage();

  const std::string& name() const { return name_; }

  // Appends the UTF-8 form of stored bytes to out. With met_undefined given, a single-byte code
  // page sets it when a byte it has no character for was among them.
  void append_utf8(std::string_view stored, std::string& out, bool* met_undefined = nullptr) const;
  std::string to_utf8(std::string_view stored) const {
    std::string out;
    append_utf8(stored, out);
    return out;
  }

  // For a single-byte code page, each byte's UTF-8 form, and whether that form is the byte
  // itself; writers that scan values as they convert them use these.
  bool single_byte() const { return single_byte_; }
  std::string_view utf8_form(unsigned char byte) const {
    return {byte_forms_[byte].bytes, byte_forms_[byte].length};
  }
  bool unchanged(unsigned char byte) const { return unchanged_[byte]; }
  // Whether the byte is a character of a single-byte code page (its form is no U+FFFD).
  bool defines(unsigned char byte) const { return utf8_form(byte) != "\xEF\xBF\xBD"; }
  // The stored bytes with each byte this single-byte code page has no character for written as
  // the four ASCII characters \xNN, so that a reader sees which byte it was; empty when the
  // code page has a character for every one (or is not single-byte).
  std::string with_undefined_bytes_written_out(std::string_view stored) const;

  // The table's bytes for UTF-8 text; none when the text is not valid UTF-8 or holds a
  // character the code page lacks. Then lacking, if given, receives that character (its UTF-8
  // bytes), or stays empty when the text is not valid UTF-8 there.
  std::optional<std::string> from_utf8(std::string_view utf8, std::string* lacking = nullptr) const;

 private:
  CodePage(std::string name, iconv_t to_utf8, iconv_t from_utf8);
  void build_byte_table();
  void build_byte_table(const std::array<char16_t, 128>& characters);
  std::optional<std::string> from_utf8_by_table(std::string_view utf8, std::string* lacking) const;
  void append_with_iconv(std::string_view stored, std::string& out) const;

  struct Utf8Form {
    char bytes[4];
    unsigned char length;
  };

  std::string name_;
  iconv_t to_utf8_;
  iconv_t from_utf8_;
  bool single_byte_ = false;
  std::array<Utf8Form, 256> byte_forms_{};
  std::array<bool, 256> unchanged_{};  // the byte is its own UTF-8 form
};

// The characters of UTF-8 text: its bytes less the continuation bytes. Columns of converted
// text are padded by this count, not by bytes, so that they stay aligned.
inline size_t utf8_characters(std::string_view utf8) {
  return static_cast<size_t>(std::count_if(
      utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace vx
