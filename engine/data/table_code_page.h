// The code page of a table's text: which one, and where that came from.
//
// A dBase table does not say reliably how its bytes above 127 are to be read. The code page is
// found in this order, the first that names one wins:
//   1. the user's choice: the program's option, else the environment variable VANTORIX_CODEPAGE;
//   2. a sidecar file next to the table, named like it with the extension CPG (the GIS
//      convention), found without regard to case: its first line names the code page, as in
//      "1252", "CP850", "UTF-8", "65001", "OEM", "LDID/87" or "ANSI 1251". A name the converter
//      does not know is passed over, but named in the description; an empty or unreadable file
//      is passed over;
//   3. the language-driver byte of the table's header (offset 29), through the table of the
//      drivers that dBase and FoxPro document; 0 (dBase III leaves it so) and values not in the
//      table are passed over;
//   4. the text itself: the code page its bytes above 127 read best in (code_page_guess.h), with
//      the next likeliest named when the two are close;
//   5. Windows-1252, for text without a byte above 127.
// "auto", as the option or the variable, is the same as not giving it.
// Names come out in the form both the system's converter and the viewer's text layer know:
// "CP850", "CP1252", "UTF-8", "ISO-8859-1". The user's choice is handed on as given (after the
// same spelling rules); whether it is known is the program's to report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/code_page_guess.h"
#include "engine/data/data_file.h"

namespace vx {

enum class CodePageSource { option, environment, sidecar, language_driver, text, fallback };

struct TableCodePage {
  std::string name;  // "CP850", "UTF-8", ...
  CodePageSource source = CodePageSource::fallback;
  // What the source was, for people: the option's name, the variable's name, the sidecar's
  // file name, the driver byte as "0x02"; empty for the fallback.
  std::string origin;
  // A sidecar passed over because it names no code page the converter knows: its file name
  // and its text; empty when there was none.
  std::string unknown_sidecar{};
  std::string unknown_sidecar_text{};

  // Found in the text: the next likeliest code page when it came close; else empty.
  std::string also_likely{};

  // "CP850 (from BIG.CPG)", "CP850 (found in the text)", "CP1252 (the default)", "CP1252 (the
  // default; SALES.CPG names "KLINGON", a code page not known here)", ...
  std::string description() const;
};

// The environment variable that chooses a code page when the program's option does not.
inline constexpr const char* code_page_variable = "VANTORIX_CODEPAGE";

// A code page as people write it, in the converters' form: "850" and "ANSI 1251" become "CP850"
// and "CP1251", "utf8" and "65001" (the Windows number) become "UTF-8", "88591" (the GIS
// spelling) becomes "ISO-8859-1", "OEM" (the DOS code page of an American system) "CP437",
// "LDID/87" the code page of that language driver; any other name is kept (less surrounding
// blanks).
std::string normal_code_page_name(std::string_view given);

// The code page of a language-driver byte, or null when the byte names none.
const char* language_driver_code_page(uint8_t driver);

// The code page the table's text reads best in, guessed from its field names and the
// character fields of a bounded sample of its records: the first megabyte of records and
// sixteen runs of 64 KB spread through the rest, so that the time does not grow with the
// table. Reads with positioned reads and reports nothing; a read that fails ends the sample.
CodePageGuess guess_table_code_page(DataFile& data);

// The code page of the open table. option: the program's option (named option_name for the
// description), empty when it was not given.
TableCodePage find_table_code_page(DataFile& data, std::string_view option, std::string_view option_name);

}  // namespace vx
