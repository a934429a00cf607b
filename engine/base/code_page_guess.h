// The code page of stored text, found from the text itself when nothing else names it.
//
// A table of DOS or Windows text whose header does not say which code page it is in reads
// wrong in any other: "Müller" written in 850 reads "M\u0081ller" in 1252. The bytes above 127
// tell, because real text is made of words of one language: its letters stand between letters
// of the same script, in the case pattern words have, and belong to one language's alphabet.
// Read in the wrong code page the same bytes become control characters, undefined bytes, box
// drawing between letters, words of accented letters only, or letters no one language has
// together.
//
// The guess takes in the values one at a time and keeps only counts: how often each byte above
// 127 occurs, and how often it stands next to each other such byte or to a class of ASCII byte
// (a lower-case letter, an upper-case letter, anything else). Memory and time per value do not
// depend on the candidates; each candidate is scored once, from the counts, at the end.
//
// UTF-8 wins when every byte above 127 forms a well-made UTF-8 sequence and some do (a sequence
// cut off by the end of a value still counts as well-made: fixed-width fields cut text). With no
// byte above 127 at all nothing can be told, and the guess says so.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Whether any byte of the text is above 127, eight bytes at a time: most stored text is ASCII
// throughout and tells nothing.
bool has_byte_above_127(std::string_view text);

class CodePageGuess {
 public:
  CodePageGuess();

  // One stored value: a field name, a field's bytes, a memo text.
  void add_text(std::string_view stored);

  struct Likely {
    std::string name;  // "CP850", "UTF-8", ... as CodePage::open takes it
    double score;      // higher is likelier; comparable only within one guess
  };
  // The candidates, most likely first; empty when the text held no byte above 127.
  std::vector<Likely> ranked() const;
  // Whether the text held any byte above 127.
  bool has_high_bytes() const { return high_bytes_ > 0; }

  // The single-byte code pages a guess chooses among, in the order that breaks a tie.
  static const std::vector<std::string>& candidates();

 private:
  // ASCII bytes fall into three classes; the bytes above 127 are their own.
  static constexpr int lower_class = 128, upper_class = 129, other_class = 130, classes = 131;
  static int class_of(unsigned char byte);
  void check_utf8(std::string_view stored);

  std::array<int64_t, 128> counts_{};
  // pairs_[left][right]: adjacent bytes of which at least one is above 127, by class; made at the
  // first such byte.
  std::vector<int64_t> pairs_;
  int64_t high_bytes_ = 0;
  bool utf8_valid_ = true;
};

}  // namespace vx
