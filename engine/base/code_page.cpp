#include "engine/base/code_page.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vx {

namespace {

const iconv_t no_converter = reinterpret_cast<iconv_t>(-1);
constexpr char replacement_character[] = "\xEF\xBF\xBD";  // U+FFFD

bool all_digits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Feeds in through converter from its initial state, appending what comes out to out. A
// sequence the converter cannot take ends the run (false, with its offset in stopped_at),
// unless a replacement is given: that then stands for the sequence's first byte, and the rest
// is converted on.
bool run_iconv(iconv_t converter, std::string_view in, std::string& out, const char* replacement,
               size_t* stopped_at = nullptr) {
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  char* in_ptr = const_cast<char*>(in.data());  // iconv's signature; it does not write
  size_t in_left = in.size();
  char chunk[256];
  while (in_left > 0) {
    char* out_ptr = chunk;
    size_t out_left = sizeof chunk;
    size_t r = iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left);
    out.append(chunk, static_cast<size_t>(out_ptr - chunk));
    if (r == static_cast<size_t>(-1) && errno != E2BIG) {
      if (replacement == nullptr) {
        if (stopped_at != nullptr) *stopped_at = static_cast<size_t>(in_ptr - in.data());
        return false;
      }
      out.append(replacement);
      ++in_ptr;
      --in_left;
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
  }
  char* out_ptr = chunk;
  size_t out_left = sizeof chunk;
  bool shifted_back = iconv(converter, nullptr, nullptr, &out_ptr, &out_left) != static_cast<size_t>(-1);
  out.append(chunk, static_cast<size_t>(out_ptr - chunk));
  if (!shifted_back && stopped_at != nullptr) *stopped_at = in.size();
  return shifted_back || replacement != nullptr;
}

// The length of the well-formed UTF-8 sequence at the start of text, or 0.
size_t utf8_sequence_length(std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<unsigned char>(text[0]);
  const size_t length = lead < 0x80                   ? 1
                        : lead >= 0xF0 && lead < 0xF5 ? 4
                        : lead >= 0xE0                ? 3
                        : lead >= 0xC2                ? 2
                                                      : 0;
  if (length == 0 || length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  return length;
}

// Single-byte code pages that the language drivers name but the C library has no converter
// for: the characters of bytes 0x80 to 0xFF, from the code page's published mapping. The name is
// the one the viewer's text layer knows too.
struct BuiltInCodePage {
  const char* name;
  std::array<char16_t, 128> characters;
};

const BuiltInCodePage built_in_code_pages[] = {
    {"x-mac-greek",
     {0x00C4, 0x00B9, 0x00B2, 0x00C9, 0x00B3, 0x00D6, 0x00DC, 0x0385, 0x00E0, 0x00E2, 0x00E4, 0x0384, 0x00A8,
      0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00A3, 0x2122, 0x00EE, 0x00EF, 0x2022, 0x00BD, 0x2030, 0x00F4,
      0x00F6, 0x00A6, 0x20AC, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x0393, 0x0394, 0x0398, 0x039B, 0x039E, 0x03A0,
      0x00DF, 0x00AE, 0x00A9, 0x03A3, 0x03AA, 0x00A7, 0x2260, 0x00B0, 0x00B7, 0x0391, 0x00B1, 0x2264, 0x2265,
      0x00A5, 0x0392, 0x0395, 0x0396, 0x0397, 0x0399, 0x039A, 0x039C, 0x03A6, 0x03AB, 0x03A8, 0x03A9, 0x03AC,
      0x039D, 0x00AC, 0x039F, 0x03A1, 0x2248, 0x03A4, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x03A5, 0x03A7, 0x0386,
      0x0388, 0x0153, 0x2013, 0x2015, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x0389, 0x038A, 0x038C, 0x038E,
      0x03AD, 0x03AE, 0x03AF, 0x03CC, 0x038F, 0x03CD, 0x03B1, 0x03B2, 0x03C8, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
      0x03B7, 0x03B9, 0x03BE, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03CE, 0x03C1, 0x03C3, 0x03C4,
      0x03B8, 0x03C9, 0x03C2, 0x03C7, 0x03C5, 0x03B6, 0x03CA, 0x03CB, 0x0390, 0x03B0, 0x00AD}},
};

const BuiltInCodePage* built_in_code_page(const std::string& name) {
  for (const BuiltInCodePage& page : built_in_code_pages)
    if (strcasecmp(page.name, name.c_str()) == 0) return &page;
  return nullptr;
}

// The UTF-8 form of a character of the Basic Multilingual Plane.
std::string utf8_of(char16_t character) {
  std::string form;
  if (character < 0x80) {
    form += static_cast<char>(character);
  } else if (character < 0x800) {
    form += static_cast<char>(0xC0 | character >> 6);
    form += static_cast<char>(0x80 | (character & 0x3F));
  } else {
    form += static_cast<char>(0xE0 | character >> 12);
    form += static_cast<char>(0x80 | (character >> 6 & 0x3F));
    form += static_cast<char>(0x80 | (character & 0x3F));
  }
  return form;
}

}  // namespace

std::optional<CodePage> CodePage::open(const std::string& given) {
  std::string name = all_digits(given) ? "CP" + given : given;
  if (const BuiltInCodePage* built_in = built_in_code_page(name)) {
    CodePage page(built_in->name, no_converter, no_converter);
    page.build_byte_table(built_in->characters);
    return page;
  }
  iconv_t to = iconv_open("UTF-8", name.c_str());
  if (to == no_converter) return std::nullopt;
  iconv_t from = iconv_open(name.c_str(), "UTF-8");
  if (from == no_converter) {
    iconv_close(to);
    return std::nullopt;
  }
  CodePage page(std::move(name), to, from);
  page.build_byte_table();
  return page;
}

CodePage::CodePage(std::string name, iconv_t to_utf8, iconv_t from_utf8)
    : name_(std::move(name)), to_utf8_(to_utf8), from_utf8_(from_utf8) {}

CodePage::CodePage(CodePage&& other) noexcept
    : name_(std::move(other.name_)),
      to_utf8_(other.to_utf8_),
      from_utf8_(other.from_utf8_),
      single_byte_(other.single_byte_),
      byte_forms_(other.byte_forms_),
      unchanged_(other.unchanged_) {
  other.to_utf8_ = no_converter;
  other.from_utf8_ = no_converter;
}

CodePage::~CodePage() {
  if (to_utf8_ != no_converter) iconv_close(to_utf8_);
  if (from_utf8_ != no_converter) iconv_close(from_utf8_);
}

// Converts each byte alone, from the converter's initial state and flushed after it, so that
// each byte's form stands alone: a letter and a combining mark after it come out as the two
// characters, not composed. A byte that iconv finds incomplete (EINVAL) starts a multi-byte
// sequence, so the code page is not single-byte and the table is not used.
void CodePage::build_byte_table() {
  single_byte_ = true;
  for (int b = 0; b < 256; ++b) {
    iconv(to_utf8_, nullptr, nullptr, nullptr, nullptr);
    char in = static_cast<char>(b);
    char* in_ptr = &in;
    size_t in_left = 1;
    Utf8Form& form = byte_forms_[static_cast<size_t>(b)];
    char* out_ptr = form.bytes;
    size_t out_left = sizeof form.bytes;
    size_t r = iconv(to_utf8_, &in_ptr, &in_left, &out_ptr, &out_left);
    if (r == static_cast<size_t>(-1) && errno == EINVAL) {
      single_byte_ = false;
      return;
    }
    // Some converters (Hebrew 1255, Vietnamese 1258) hold a letter back in case a combining mark
    // follows; the flush lets it out.
    if (r != static_cast<size_t>(-1) &&
        iconv(to_utf8_, nullptr, nullptr, &out_ptr, &out_left) == static_cast<size_t>(-1))
      r = static_cast<size_t>(-1);
    if (r == static_cast<size_t>(-1) || in_left != 0 || out_ptr == form.bytes) {
      std::memcpy(form.bytes, replacement_character, 3);
      form.length = 3;
    } else {
      form.length = static_cast<unsigned char>(out_ptr - form.bytes);
    }
    unchanged_[static_cast<size_t>(b)] = form.length == 1 && form.bytes[0] == in;
  }
  iconv(to_utf8_, nullptr, nullptr, nullptr, nullptr);
}

void CodePage::build_byte_table(const std::array<char16_t, 128>& characters) {
  single_byte_ = true;
  for (int b = 0; b < 256; ++b) {
    const std::string form =
        utf8_of(b < 0x80 ? static_cast<char16_t>(b) : characters[static_cast<size_t>(b - 0x80)]);
    Utf8Form& entry = byte_forms_[static_cast<size_t>(b)];
    std::memcpy(entry.bytes, form.data(), form.size());
    entry.length = static_cast<unsigned char>(form.size());
    unchanged_[static_cast<size_t>(b)] = b < 0x80;
  }
}

// A code page without a converter of the C library: each character is looked up among the
// forms of its bytes.
std::optional<std::string> CodePage::from_utf8_by_table(std::string_view utf8, std::string* lacking) const {
  std::string result;
  for (size_t at = 0; at < utf8.size();) {
    const size_t length = utf8_sequence_length(utf8.substr(at));
    const std::string_view character = utf8.substr(at, length);
    int found = -1;
    for (int b = 0; length > 0 && b < 256 && found < 0; ++b)
      if (utf8_form(static_cast<unsigned char>(b)) == character) found = b;
    if (found < 0) {
      if (lacking != nullptr) lacking->assign(character);
      return std::nullopt;
    }
    result += static_cast<char>(found);
    at += length;
  }
  return result;
}

void CodePage::append_utf8(std::string_view stored, std::string& out, bool* met_undefined) const {
  if (!single_byte_) {
    append_with_iconv(stored, out);
    return;
  }
  // Most stored text is plain ASCII: copy each run of bytes that stay as they are at once.
  const char* p = stored.data();
  const char* const end = p + stored.size();
  while (p < end) {
    const char* run = p;
    while (p < end && unchanged_[static_cast<unsigned char>(*p)]) ++p;
    if (p > run) out.append(run, static_cast<size_t>(p - run));
    if (p == end) break;
    const auto byte = static_cast<unsigned char>(*p++);
    if (met_undefined != nullptr && !defines(byte)) *met_undefined = true;
    const Utf8Form& form = byte_forms_[byte];
    out.append(form.bytes, form.length);
  }
}

std::string CodePage::with_undefined_bytes_written_out(std::string_view stored) const {
  if (!single_byte_ || std::all_of(stored.begin(), stored.end(),
                                   [&](char c) { return defines(static_cast<unsigned char>(c)); }))
    return {};
  std::string written;
  for (const char c : stored) {
    const auto byte = static_cast<unsigned char>(c);
    if (defines(byte)) {
      written += c;
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", byte);
      written += escape;
    }
  }
  return written;
}

// A byte sequence iconv cannot read becomes one U+FFFD per byte, and the rest is converted on.
void CodePage::append_with_iconv(std::string_view stored, std::string& out) const {
  run_iconv(to_utf8_, stored, out, replacement_character);
}

std::optional<std::string> CodePage::from_utf8(std::string_view utf8, std::string* lacking) const {
  if (from_utf8_ == no_converter) return from_utf8_by_table(utf8, lacking);
  std::string result;
  size_t stopped_at = 0;
  if (run_iconv(from_utf8_, utf8, result, nullptr, &stopped_at)) return result;
  if (lacking != nullptr) {
    const std::string_view rest = utf8.substr(std::min(stopped_at, utf8.size()));
    lacking->assign(rest.substr(0, utf8_sequence_length(rest)));
  }
  return std::nullopt;
}

}  // namespace vx
