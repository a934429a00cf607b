#include "engine/base/code_page_guess.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "engine/base/code_page.h"

namespace vx {

namespace {

enum class Script { none, latin, greek, cyrillic, hebrew, arabic };

// What a byte is, read in one code page.
struct ByteMeaning {
  enum Kind { undefined, space, letter, mark, opening, closing, punctuation, symbol } kind = undefined;
  bool upper = false;
  Script script = Script::none;
  char32_t lower = 0;  // a letter's lower-case form
};

// The non-ASCII letters of the languages written in these code pages, lower case. A language
// of the Latin script has only some; `common` holds those that occur most in its text. The
// alphabet of another script is all non-ASCII, and what tells a right reading from a wrong one
// is how often each letter occurs: `frequencies` gives each letter's share of the letters of
// ordinary text, in per cent, in the order of `letters`.
struct Language {
  Script script;
  const char* letters;
  const char* common;
  std::vector<double> frequencies;
};

const Language languages[] = {
    {Script::latin, "äöüß", "äöüß", {}},                  // German
    {Script::latin, "àâæçéèêëîïôœùûüÿ", "éèàçê", {}},     // French
    {Script::latin, "áéíñóúü", "áéíóñ", {}},              // Spanish
    {Script::latin, "áâãàçéêíóôõú", "ãçéáõ", {}},         // Portuguese
    {Script::latin, "àèéìíîòóùú", "àèéìòù", {}},          // Italian
    {Script::latin, "éëïóöüèá", "éëï", {}},               // Dutch
    {Script::latin, "æøåé", "æøå", {}},                   // Danish, Norwegian
    {Script::latin, "åäöé", "åäö", {}},                   // Swedish, Finnish
    {Script::latin, "áðéíóúýþæö", "áðéíóúþæ", {}},        // Icelandic
    {Script::latin, "ąćęłńóśźż", "ąęłóżś", {}},           // Polish
    {Script::latin, "áčďéěíňóřšťúůýž", "áéíěřšžčý", {}},  // Czech
    {Script::latin, "áäčďéíĺľňóôŕšťúýž", "áéíčšžý", {}},  // Slovak
    {Script::latin, "áéíóöőúüű", "áéíóöőü", {}},          // Hungarian
    {Script::latin, "čćđšž", "čšž", {}},                  // Slovenian, Croatian
    {Script::latin, "ăâîșțşţ", "ăâîșțşţ", {}},            // Romanian
    {Script::latin, "çğıöşüâîû", "çğıöşü", {}},           // Turkish
    {Script::latin, "äöõüšž", "äöõü", {}},                // Estonian
    {Script::latin, "āčēģīķļņšūž", "āēīūš", {}},          // Latvian
    {Script::latin, "ąčęėįšųūž", "ąčėįšųūž", {}},         // Lithuanian
    {Script::cyrillic,
     "оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъё",
     "",  // Russian
     {10.97, 8.45, 8.01, 7.35, 6.70, 6.26, 5.47, 4.73, 4.54, 4.40, 3.49, 3.21, 2.98, 2.81, 2.62, 2.01, 1.90,
      1.74,  1.70, 1.65, 1.59, 1.44, 1.21, 0.97, 0.94, 0.73, 0.64, 0.48, 0.36, 0.32, 0.26, 0.04, 0.04}},
    {Script::cyrillic,
     "оаніиетврслкудмпзяйбгчхжшцюєїщфьґ",
     "",  // Ukrainian
     {9.3, 8.3, 7.1, 5.9, 6.1, 5.0, 5.3, 5.2, 4.7, 4.5, 4.0, 3.9, 3.6, 3.5, 3.3, 2.9, 2.3,
      2.2, 1.9, 1.7, 1.5, 1.4, 1.2, 0.9, 0.8, 0.6, 0.6, 0.5, 0.6, 0.5, 0.3, 2.9, 0.1}},
    {Script::cyrillic,
     "аеиотнрсвлкдпмзбгяуъчцйжшхщюфь",
     "",  // Bulgarian
     {13.1, 8.7, 8.6, 8.5, 7.9, 7.5, 5.4, 4.4, 4.4, 3.6, 3.4, 3.1, 2.9, 2.9, 2.0,
      1.8,  1.6, 2.3, 1.8, 1.9, 1.4, 0.9, 0.8, 0.8, 0.5, 0.4, 0.3, 0.2, 0.3, 0.3}},
    {Script::cyrillic,
     "аиоенртсјвклудмпзгбчшцњжхћђљфџ",
     "",  // Serbian
     {11.5, 9.8, 9.1, 8.5, 6.2, 5.1, 4.6, 4.9, 5.0, 3.5, 3.6, 3.0, 4.2, 3.4, 3.0,
      2.9,  1.6, 1.6, 1.5, 1.3, 1.0, 0.9, 0.8, 0.6, 0.7, 0.4, 0.2, 0.4, 0.3, 0.1}},
    {Script::greek,
     "αοιετσνηυρπκμλωδγχθφβξζψςάέήίόύώϊϋΐΰ",
     "",  // Greek
     {10.5, 8.6, 7.0, 7.0, 7.9, 5.2, 6.6, 4.8, 4.0, 4.5, 4.2, 4.1, 3.4, 2.7, 1.4, 1.8,  1.7,  1.1,
      1.2,  0.8, 0.7, 0.4, 0.4, 0.1, 2.5, 1.9, 1.4, 0.9, 1.6, 1.6, 0.6, 0.7, 0.1, 0.05, 0.02, 0.02}},
    {Script::hebrew,
     "יוהלארמתבשנעדםכחקפןגטזסצךףץ",
     "",  // Hebrew
     {10.8, 10.0, 8.7, 7.2, 6.3, 5.6, 5.0, 5.0, 4.8, 4.4, 3.5, 3.0, 2.8, 2.9,
      2.3,  2.1,  2.0, 1.7, 1.5, 1.3, 1.2, 0.9, 0.9, 1.0, 0.6, 0.3, 0.2}},
    {Script::arabic,
     "الينموربتعهةدفقسأكحجشإطصىخذضزءئثغظؤآ",
     "",  // Arabic
     {12.5, 11.5, 6.9, 5.7, 6.0, 5.7, 4.7, 4.2, 4.0, 3.5, 3.3, 3.0, 3.2, 2.9, 2.5, 2.5, 2.5, 2.1,
      2.0,  1.2,  1.0, 1.0, 0.8, 0.9, 1.0, 0.8, 0.6, 0.6, 0.5, 0.4, 0.4, 0.5, 0.5, 0.2, 0.2, 0.2}},
};

// The code pages a guess chooses among, in the order that breaks a tie: the most used first.
const std::vector<std::string> candidate_names = {
    "CP1252", "CP850",  "CP437", "CP1250", "CP852", "CP1251", "CP866",  "KOI8-R",
    "CP1253", "CP1254", "CP857", "CP1257", "CP865", "CP861",  "CP1255", "CP1256",
};

// Weights of the score, in points per occurrence.
constexpr double undefined_byte = -8;
constexpr double letters_of_one_script = 1;
constexpr double accented_latin_letters_together = -1;  // words of accented letters alone
constexpr double letters_of_two_scripts = -3;
constexpr double capital_after_small_letter = -2;
constexpr double punctuation_on_the_wrong_side = -1.5;
constexpr double symbol_against_a_letter = -2;
constexpr double common_letter_of_the_language = 1.5;
constexpr double letter_of_the_language = 1;
constexpr double letter_not_of_the_language = -2;
constexpr double tie_break_step = 0.001;

char32_t decode_utf8(std::string_view text, size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  const int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  char32_t code = lead & (0x3F >> more);
  for (int i = 0; i < more && at < text.size(); ++i)
    code = code << 6 | (static_cast<unsigned char>(text[at++]) & 0x3F);
  return code;
}

std::u32string code_points(std::string_view utf8) {
  std::u32string result;
  for (size_t at = 0; at < utf8.size();) result.push_back(decode_utf8(utf8, at));
  return result;
}

Script script_of(char32_t code) {
  if (code < 0x0250 || (code >= 0x1E00 && code < 0x1F00)) return Script::latin;
  if (code >= 0x0370 && code < 0x0400) return Script::greek;
  if (code >= 0x0400 && code < 0x0530) return Script::cyrillic;
  if (code >= 0x0590 && code < 0x0600) return Script::hebrew;
  if (code >= 0x0600 && code < 0x0700) return Script::arabic;
  return Script::none;
}

locale_t unicode_locale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return locale;
}

ByteMeaning meaning_of(char32_t code) {
  ByteMeaning meaning;
  const std::u32string_view opening = U"¿¡«‹„“‘‚", closing = U"»›”’…", punctuation = U"–—•·";
  const locale_t locale = unicode_locale();
  if (code == 0xFFFD || (code >= 0x80 && code < 0xA0) || code < 0x20) return meaning;
  if (code == 0xA0) {
    meaning.kind = ByteMeaning::space;
  } else if ((code >= 0x0300 && code < 0x0370) || (code >= 0x0591 && code < 0x05C8) ||
             (code >= 0x064B && code < 0x0660)) {
    meaning.kind = ByteMeaning::mark;
    meaning.script = script_of(code);
  } else if (locale != nullptr && iswalpha_l(static_cast<wint_t>(code), locale) && code != 0xAA &&
             code != 0xBA && code != 0xB5) {
    meaning.kind = ByteMeaning::letter;
    meaning.upper = iswupper_l(static_cast<wint_t>(code), locale) != 0;
    meaning.script = script_of(code);
    meaning.lower = static_cast<char32_t>(towlower_l(static_cast<wint_t>(code), locale));
  } else if (opening.find(code) != std::u32string_view::npos) {
    meaning.kind = ByteMeaning::opening;
  } else if (closing.find(code) != std::u32string_view::npos) {
    meaning.kind = ByteMeaning::closing;
  } else if (punctuation.find(code) != std::u32string_view::npos) {
    meaning.kind = ByteMeaning::punctuation;
  } else {
    meaning.kind = ByteMeaning::symbol;
  }
  return meaning;
}

// The meanings of every class of byte in one code page: the 128 bytes above 127, then the
// three ASCII classes.
std::vector<ByteMeaning> meanings_in(const CodePage& page) {
  std::vector<ByteMeaning> meanings(131);
  for (int byte = 0x80; byte < 0x100; ++byte) {
    const std::string_view form = page.utf8_form(static_cast<unsigned char>(byte));
    size_t at = 0;
    meanings[static_cast<size_t>(byte - 0x80)] = meaning_of(form.empty() ? 0xFFFD : decode_utf8(form, at));
  }
  meanings[128] = {ByteMeaning::letter, false, Script::latin, U'a'};
  meanings[129] = {ByteMeaning::letter, true, Script::latin, U'a'};
  meanings[130] = {ByteMeaning::space};
  return meanings;
}

bool is_letter(const ByteMeaning& meaning) {
  return meaning.kind == ByteMeaning::letter || meaning.kind == ByteMeaning::mark;
}

// What two bytes side by side say of the code page they were read in.
double pair_score(const ByteMeaning& left, const ByteMeaning& right, bool both_high) {
  if (left.kind == ByteMeaning::undefined || right.kind == ByteMeaning::undefined) return 0;
  if (is_letter(left) && is_letter(right)) {
    double score = 0;
    if (left.script != right.script && left.script != Script::none && right.script != Script::none)
      score += letters_of_two_scripts;
    else if (both_high && left.script == Script::latin)
      score += accented_latin_letters_together;
    else
      score += letters_of_one_script;
    if (left.kind == ByteMeaning::letter && right.kind == ByteMeaning::letter && !left.upper && right.upper)
      score += capital_after_small_letter;
    return score;
  }
  const ByteMeaning& other = is_letter(left) ? right : left;
  if (!is_letter(left) && !is_letter(right)) return 0;
  switch (other.kind) {
    case ByteMeaning::opening:  // opens a word: stands before a letter, not after one
      return is_letter(left) ? punctuation_on_the_wrong_side : 0;
    case ByteMeaning::closing:  // closes a word; an apostrophe may stand inside one
      return 0;
    case ByteMeaning::punctuation:
      return punctuation_on_the_wrong_side / 2;
    case ByteMeaning::symbol:
      return symbol_against_a_letter;
    default:
      return 0;
  }
}

// How well the letters above 127, counted by byte, fit the one language they fit best. In a
// script of its own a letter weighs by how much more often than an even share it occurs, so
// that a wrong reading, which scatters the letters over the alphabet, fits worse.
double language_fit(const std::vector<ByteMeaning>& meanings, const std::array<int64_t, 128>& counts) {
  struct Alphabet {
    std::u32string letters, common;
    std::vector<double> weights;  // per letter; empty in the Latin script
  };
  static const std::vector<Alphabet> alphabets = [] {
    std::vector<Alphabet> built;
    for (const Language& language : languages) {
      Alphabet alphabet{code_points(language.letters), code_points(language.common), {}};
      const double even_share = 100.0 / static_cast<double>(alphabet.letters.size());
      for (const double share : language.frequencies)
        alphabet.weights.push_back(std::clamp(std::log2(std::max(share, 0.01) / even_share), -2.5, 1.5));
      built.push_back(std::move(alphabet));
    }
    return built;
  }();
  double best = 0;
  bool any = false;
  for (const Alphabet& alphabet : alphabets) {
    double fit = 0;
    for (size_t byte = 0; byte < 128; ++byte) {
      const ByteMeaning& meaning = meanings[byte];
      if (counts[byte] == 0 || meaning.kind != ByteMeaning::letter) continue;
      const size_t at = alphabet.letters.find(meaning.lower);
      double weight = letter_not_of_the_language;
      if (at < alphabet.weights.size())
        weight = alphabet.weights[at];
      else if (alphabet.common.find(meaning.lower) != std::u32string::npos)
        weight = common_letter_of_the_language;
      else if (at != std::u32string::npos)
        weight = letter_of_the_language;
      fit += weight * static_cast<double>(counts[byte]);
    }
    if (!any || fit > best) best = fit;
    any = true;
  }
  return best;
}

// The length of the well-made UTF-8 sequence at `at`, 0 when it is not one; a sequence cut off
// by the end of the text counts as well-made.
size_t utf8_length_at(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead >= 0xC2 && lead < 0xE0   ? 2
                        : lead >= 0xE0 && lead < 0xF0 ? 3
                        : lead >= 0xF0 && lead < 0xF5 ? 4
                                                      : 0;
  if (length == 0) return 0;
  for (size_t i = 1; i < length; ++i) {
    if (at + i == text.size()) return i;
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

bool has_byte_above_127(std::string_view text) {
  size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    if ((word & 0x8080808080808080ULL) != 0) return true;
  }
  for (; at < text.size(); ++at)
    if (static_cast<unsigned char>(text[at]) >= 0x80) return true;
  return false;
}

const std::vector<std::string>& CodePageGuess::candidates() { return candidate_names; }

CodePageGuess::CodePageGuess() = default;

int CodePageGuess::class_of(unsigned char byte) {
  if (byte >= 0x80) return byte - 0x80;
  if (byte >= 'a' && byte <= 'z') return lower_class;
  if (byte >= 'A' && byte <= 'Z') return upper_class;
  return other_class;
}

void CodePageGuess::check_utf8(std::string_view stored) {
  for (size_t at = 0; at < stored.size() && utf8_valid_;) {
    if (static_cast<unsigned char>(stored[at]) < 0x80) {
      ++at;
      continue;
    }
    const size_t length = utf8_length_at(stored, at);
    if (length == 0) utf8_valid_ = false;
    at += length;
  }
}

void CodePageGuess::add_text(std::string_view stored) {
  if (!has_byte_above_127(stored)) return;
  if (utf8_valid_) check_utf8(stored);
  if (pairs_.empty()) pairs_.assign(static_cast<size_t>(classes * classes), 0);
  int left = other_class;
  for (const char c : stored) {
    const auto byte = static_cast<unsigned char>(c);
    const int right = class_of(byte);
    if (byte >= 0x80) {
      ++counts_[right];
      ++high_bytes_;
    }
    if (left < 128 || right < 128) ++pairs_[static_cast<size_t>(left * classes + right)];
    left = right;
  }
  if (left < 128) ++pairs_[static_cast<size_t>(left * classes + other_class)];
}

std::vector<CodePageGuess::Likely> CodePageGuess::ranked() const {
  std::vector<Likely> ranking;
  if (high_bytes_ == 0) return ranking;
  if (utf8_valid_) ranking.push_back({"UTF-8", 0});
  for (size_t index = 0; index < candidate_names.size(); ++index) {
    const std::optional<CodePage> page = CodePage::open(candidate_names[index]);
    if (!page || !page->single_byte()) continue;
    const std::vector<ByteMeaning> meanings = meanings_in(*page);
    double score = -tie_break_step * static_cast<double>(index);
    for (size_t byte = 0; byte < 128; ++byte)
      if (meanings[byte].kind == ByteMeaning::undefined)
        score += undefined_byte * static_cast<double>(counts_[byte]);
    for (int left = 0; left < classes; ++left) {
      for (int right = 0; right < classes; ++right) {
        const int64_t count = pairs_[static_cast<size_t>(left * classes + right)];
        if (count == 0) continue;
        const double pair = pair_score(meanings[static_cast<size_t>(left)],
                                       meanings[static_cast<size_t>(right)], left < 128 && right < 128);
        score += pair * static_cast<double>(count);
      }
    }
    score += language_fit(meanings, counts_);
    ranking.push_back({candidate_names[index], score});
  }
  // UTF-8 that is well made throughout is taken before any single-byte reading.
  const bool utf8_first = utf8_valid_;
  std::stable_sort(ranking.begin() + (utf8_first ? 1 : 0), ranking.end(),
                   [](const Likely& a, const Likely& b) { return a.score > b.score; });
  if (utf8_first && ranking.size() > 1) ranking[0].score = ranking[1].score + 1;
  return ranking;
}

}  // namespace vx
