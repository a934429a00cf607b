#include "engine/data/table_code_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/code_page.h"
#include "engine/base/disk_file.h"
#include "engine/base/error.h"
#include "engine/base/file_name.h"
#include "engine/base/str.h"

namespace vx {

namespace {

constexpr const char* fallback_code_page = "CP1252";

struct LanguageDriver {
  uint8_t driver;
  const char* code_page;
};

// The language drivers dBase and FoxPro document, with the code page each one's text is in.
// Drivers whose code page neither the system's converter nor our own tables have (Kamenicky,
// Mazovia) are left out, so their tables fall back like an unmarked one.
// clang-format off
constexpr LanguageDriver language_drivers[] = {
    {0x01, "CP437"},  {0x02, "CP850"},  {0x03, "CP1252"}, {0x04, "MACINTOSH"}, {0x08, "CP865"},
    {0x09, "CP437"},  {0x0A, "CP850"},  {0x0B, "CP437"},  {0x0D, "CP437"},     {0x0E, "CP850"},
    {0x0F, "CP437"},  {0x10, "CP850"},  {0x11, "CP437"},  {0x12, "CP850"},     {0x13, "CP932"},
    {0x14, "CP850"},  {0x15, "CP437"},  {0x16, "CP850"},  {0x17, "CP865"},     {0x18, "CP437"},
    {0x19, "CP437"},  {0x1A, "CP850"},  {0x1B, "CP437"},  {0x1C, "CP863"},     {0x1D, "CP850"},
    {0x1F, "CP852"},  {0x22, "CP852"},  {0x23, "CP852"},  {0x24, "CP860"},     {0x25, "CP850"},
    {0x26, "CP866"},  {0x37, "CP850"},  {0x40, "CP852"},  {0x4D, "CP936"},     {0x4E, "CP949"},
    {0x4F, "CP950"},  {0x50, "CP874"},  {0x57, "CP1252"}, {0x58, "CP1252"},    {0x59, "CP1252"},
    {0x64, "CP852"},  {0x65, "CP866"},  {0x66, "CP865"},  {0x67, "CP861"},     {0x6A, "CP737"},
    {0x6B, "CP857"},  {0x6C, "CP863"},  {0x78, "CP950"},  {0x79, "CP949"},     {0x7A, "CP936"},
    {0x7B, "CP932"},  {0x7C, "CP874"},  {0x7D, "CP1255"}, {0x7E, "CP1256"},    {0x86, "CP737"},
    {0x87, "CP852"},  {0x88, "CP857"},  {0x96, "MAC-CYRILLIC"}, {0x97, "MAC-CENTRALEUROPE"},
    {0x98, "x-mac-greek"},
    {0xC8, "CP1250"}, {0xC9, "CP1251"}, {0xCA, "CP1254"},
    {0xCB, "CP1253"}, {0xCC, "CP1257"},
};
// clang-format on

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  return text;
}

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string upper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = ascii_upper(c);
  return result;
}

// The first line of the sidecar file next to the table, or none: no such file, an empty one,
// or one that cannot be read (the engine has then shown why; the lookup goes on without it).
std::optional<std::pair<std::string, std::string>> read_sidecar(DataFile& data) {
  DiskFile sidecar(data.context);
  if (sidecar.set_name(data.file) != 0 || sidecar.apply_extension("CPG", true) != 0) return std::nullopt;
  const int16_t quiet = data.context->err_on_open;
  data.context->err_on_open = 0;
  const int16_t opened = sidecar.open();
  data.context->err_on_open = quiet;
  if (opened != 0) return std::nullopt;
  Str255 text;
  uint16_t count = 255;
  const int16_t read = sidecar.read_up_to(0, text, count);
  sidecar.close();
  if (read != 0 || data.context->error_code != 0) {
    swap_error_code(data.context, 0);
    return std::nullopt;
  }
  std::string_view line = text.view();
  if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);  // a byte-order mark
  line = line.substr(0, line.find_first_of("\r\n"));
  const std::string found = resolve_file_path(sidecar.view());
  return std::pair{std::string(trimmed(line)), found.substr(file_name_start(found))};
}

bool converter_knows(const std::string& name) { return CodePage::open(name).has_value(); }

}  // namespace

CodePageGuess guess_table_code_page(DataFile& data) {
  constexpr int64_t first_bytes = 1 << 20, run_bytes = 64 << 10;
  constexpr int runs = 16;
  CodePageGuess guess;
  std::vector<const Field*> text_fields;
  for (int16_t number = 1; number <= data.field_count(); ++number) {
    const Field* field = data.field(number);
    guess.add_text(field->name.view());
    if (field->type == 'C') text_fields.push_back(field);
  }
  const int64_t length = data.record_length();
  const int64_t count = data.record_count();
  if (text_fields.empty() || count <= 0 || length <= 0) return guess;
  const int64_t first_records = std::min(count, std::max<int64_t>(1, first_bytes / length));
  const int64_t run_records = std::max<int64_t>(1, run_bytes / length);
  // [first, first + records) of record numbers from 0, in order and apart.
  std::vector<std::pair<int64_t, int64_t>> sample{{0, first_records}};
  const int64_t rest = count - first_records;
  if (rest > 0) {
    for (int run = 0; run < runs; ++run) {
      const int64_t first = first_records + rest * run / runs;
      const int64_t end = std::min(count, first + run_records);
      if (first >= sample.back().first + sample.back().second && first < end)
        sample.emplace_back(first, end - first);
    }
  }
  // Read in chunks of whole records no larger than a run, into one buffer; most tables are
  // ASCII throughout, and a chunk without a byte above 127 is passed over in one scan.
  std::string bytes(static_cast<size_t>(run_records * length), '\0');
  for (auto [first, records] : sample) {
    while (records > 0) {
      const int64_t chunk = std::min(records, run_records);
      const int64_t got = read_up_to(data.file.handle, bytes.data(), static_cast<size_t>(chunk * length),
                                     data.header_length() + first * length);
      if (got < length) return guess;
      const std::string_view read(bytes.data(), static_cast<size_t>(got));
      if (has_byte_above_127(read)) {
        for (int64_t at = 0; at + length <= got; at += length) {
          for (const Field* field : text_fields)
            guess.add_text(read.substr(static_cast<size_t>(at + field->offset), field->width));
        }
      }
      if (got < chunk * length) return guess;
      first += chunk;
      records -= chunk;
    }
  }
  return guess;
}

std::string TableCodePage::description() const {
  std::string how;
  switch (source) {
    case CodePageSource::option:
    case CodePageSource::environment:
      how = "chosen by " + origin;
      break;
    case CodePageSource::sidecar:
      how = "from " + origin;
      break;
    case CodePageSource::language_driver:
      how = "the table's language driver " + origin;
      break;
    case CodePageSource::text:
      how = "found in the text";
      break;
    case CodePageSource::fallback:
      how = "the default";
      break;
  }
  if (!unknown_sidecar.empty())
    how += "; " + unknown_sidecar + " names \"" + unknown_sidecar_text + "\", a code page not known here";
  return name + " (" + how + ")";
}

std::string normal_code_page_name(std::string_view given) {
  std::string_view name = trimmed(given);
  const std::string capitals = upper(name);
  if (capitals.starts_with("ANSI ") || capitals.starts_with("OEM ")) {
    const std::string_view number = trimmed(name.substr(name.find(' ')));
    if (all_digits(number)) return "CP" + std::string(number);
  }
  if (capitals == "UTF8" || capitals == "UTF-8" || capitals == "65001") return "UTF-8";
  if (capitals == "OEM") return "CP437";
  if (capitals.starts_with("LDID/") && all_digits(name.substr(5)) && name.size() <= 8) {
    const int driver = std::stoi(std::string(name.substr(5)));
    const char* page = driver <= 0xFF ? language_driver_code_page(static_cast<uint8_t>(driver)) : nullptr;
    if (page != nullptr) return page;
  }
  if (all_digits(name)) {
    // The GIS spelling of the ISO 8859 parts: 88591 is ISO-8859-1, 885915 ISO-8859-15.
    if (name.size() > 4 && name.starts_with("8859")) return "ISO-8859-" + std::string(name.substr(4));
    return "CP" + std::string(name);
  }
  return std::string(name);
}

const char* language_driver_code_page(uint8_t driver) {
  for (const LanguageDriver& entry : language_drivers)
    if (entry.driver == driver) return entry.code_page;
  return nullptr;
}

namespace {

// A choice that leaves the code page to be found: none, blanks, or "auto".
bool leaves_it_open(std::string_view choice) {
  const std::string capitals = upper(trimmed(choice));
  return capitals.empty() || capitals == "AUTO";
}

// Two guesses this close are both named: the text cannot tell them apart with confidence.
bool close_scores(double best, double next) { return best - next <= std::max(2.0, 0.1 * std::abs(best)); }

}  // namespace

TableCodePage find_table_code_page(DataFile& data, std::string_view option, std::string_view option_name) {
  if (!leaves_it_open(option))
    return {normal_code_page_name(option), CodePageSource::option, std::string(option_name)};
  if (const char* chosen = std::getenv(code_page_variable); chosen != nullptr && !leaves_it_open(chosen))
    return {normal_code_page_name(chosen), CodePageSource::environment, code_page_variable};
  TableCodePage found{fallback_code_page, CodePageSource::fallback, {}};
  if (auto sidecar = read_sidecar(data); sidecar && !sidecar->first.empty()) {
    std::string name = normal_code_page_name(sidecar->first);
    if (converter_knows(name)) return {std::move(name), CodePageSource::sidecar, std::move(sidecar->second)};
    found.unknown_sidecar = std::move(sidecar->second);
    found.unknown_sidecar_text = std::move(sidecar->first);
  }
  if (const char* name = language_driver_code_page(data.language_driver())) {
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", data.language_driver());
    found.name = name;
    found.source = CodePageSource::language_driver;
    found.origin = byte;
    return found;
  }
  const std::vector<CodePageGuess::Likely> ranked = guess_table_code_page(data).ranked();
  if (!ranked.empty()) {
    found.name = ranked[0].name;
    found.source = CodePageSource::text;
    if (ranked.size() > 1 && ranked[0].name != "UTF-8" && close_scores(ranked[0].score, ranked[1].score))
      found.also_likely = ranked[1].name;
  }
  return found;
}

}  // namespace vx
