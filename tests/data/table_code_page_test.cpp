// The code page of a table: the user's choice, a sidecar .cpg file, the header's language
// driver, then Windows-1252, in that order.
#include "engine/data/table_code_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/code_page.h"
#include "tests/data/data_test_files.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/message_recorder.h"

namespace vx {
namespace {

struct LookupCase {
  const char* label;
  const char* option;        // "" for none
  const char* environment;   // null: the variable is not set
  const char* sidecar_name;  // null: no sidecar file
  const char* sidecar_text;
  uint8_t language_driver;
  const char* name;
  CodePageSource source;
  const char* description;
};

class CodePageLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(CodePageLookup, TakesTheFirstSourceThatNamesOne) {
  const LookupCase& c = GetParam();
  test::TempDir dir;
  std::string image = test::dbf_image({{"NAME", 'C', 10, 0}}, {{{"x"}}});
  image[29] = static_cast<char>(c.language_driver);
  const std::string table = dir.write("SALES.DBF", image);
  if (c.sidecar_name != nullptr) dir.write(c.sidecar_name, c.sidecar_text);
  if (c.environment != nullptr)
    setenv(code_page_variable, c.environment, 1);
  else
    unsetenv(code_page_variable);

  test::MessageRecorder messages;
  DbContext context;
  DataFile data(&context);
  ASSERT_EQ(data.open(table.c_str()), 0);
  const TableCodePage found = find_table_code_page(data, c.option, "--codepage");
  unsetenv(code_page_variable);
  EXPECT_EQ(found.name, c.name);
  EXPECT_EQ(found.source, c.source);
  EXPECT_EQ(found.description(), c.description);
  EXPECT_EQ(messages.count(), 0u);
  EXPECT_EQ(context.error_code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, CodePageLookup,
    testing::Values(LookupCase{"option_first", "850", "866", "sales.cpg", "1251", 0x03, "CP850",
                               CodePageSource::option, "CP850 (chosen by --codepage)"},
                    LookupCase{"environment_next", "", "IBM866", "sales.cpg", "1251", 0x03, "IBM866",
                               CodePageSource::environment, "IBM866 (chosen by VANTORIX_CODEPAGE)"},
                    LookupCase{"sidecar_before_the_header", "", nullptr, "sales.cpg", "1251\r\n", 0x03,
                               "CP1251", CodePageSource::sidecar, "CP1251 (from sales.cpg)"},
                    LookupCase{"sidecar_found_in_any_case", "", nullptr, "Sales.CpG", "ANSI 1250", 0,
                               "CP1250", CodePageSource::sidecar, "CP1250 (from Sales.CpG)"},
                    LookupCase{"sidecar_with_a_byte_order_mark", "", nullptr, "SALES.CPG",
                               "\xEF\xBB\xBFUTF-8\n", 0, "UTF-8", CodePageSource::sidecar,
                               "UTF-8 (from SALES.CPG)"},
                    LookupCase{"unknown_sidecar_name_passed_over", "", nullptr, "sales.cpg", "KLINGON", 0x02,
                               "CP850", CodePageSource::language_driver,
                               "CP850 (the table's language driver 0x02; sales.cpg names \"KLINGON\", a "
                               "code page not known here)"},
                    LookupCase{"unknown_sidecar_named_by_the_default", "", nullptr, "sales.cpg", "UTF-9\n", 0,
                               "CP1252", CodePageSource::fallback,
                               "CP1252 (the default; sales.cpg names \"UTF-9\", a code page not known here)"},
                    LookupCase{"sidecar_in_windows_numbers", "", nullptr, "SALES.CPG", " 65001 ", 0x03,
                               "UTF-8", CodePageSource::sidecar, "UTF-8 (from SALES.CPG)"},
                    LookupCase{"empty_sidecar_passed_over", "", nullptr, "sales.cpg", "  \n", 0x65, "CP866",
                               CodePageSource::language_driver, "CP866 (the table's language driver 0x65)"},
                    LookupCase{"header_byte", "", nullptr, nullptr, "", 0xC9, "CP1251",
                               CodePageSource::language_driver, "CP1251 (the table's language driver 0xC9)"},
                    LookupCase{"unknown_header_byte_ignored", "", nullptr, nullptr, "", 0xEE, "CP1252",
                               CodePageSource::fallback, "CP1252 (the default)"},
                    LookupCase{"blank_environment_ignored", "", " ", nullptr, "", 0, "CP1252",
                               CodePageSource::fallback, "CP1252 (the default)"},
                    LookupCase{"auto_leaves_it_open", "auto", "AUTO", nullptr, "", 0x02, "CP850",
                               CodePageSource::language_driver, "CP850 (the table's language driver 0x02)"}),
    [](const testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.label); });

TEST(CodePageNames, PeoplesSpellingsBecomeTheConvertersNames) {
  const struct {
    const char* given;
    const char* name;
  } cases[] = {
      {"850", "CP850"},          {" 1252 ", "CP1252"},  {"ANSI 1251", "CP1251"}, {"ansi 1250", "CP1250"},
      {"OEM 866", "CP866"},      {"utf8", "UTF-8"},     {"UTF-8", "UTF-8"},      {"88591", "ISO-8859-1"},
      {"885915", "ISO-8859-15"}, {"CP437", "CP437"},    {"IBM850", "IBM850"},    {"65001", "UTF-8"},
      {" oem ", "CP437"},        {"LDID/87", "CP1252"}, {"LDID/201", "CP1251"},  {"LDID/999", "LDID/999"}};
  for (const auto& c : cases) EXPECT_EQ(normal_code_page_name(c.given), c.name) << c.given;
}

TEST(CodePageNames, DocumentedLanguageDriversNameCodePagesTheConverterKnows) {
  const struct {
    uint8_t driver;
    const char* name;
  } documented[] = {{0x01, "CP437"},        {0x02, "CP850"},
                    {0x03, "CP1252"},       {0x57, "CP1252"},
                    {0x64, "CP852"},        {0x65, "CP866"},
                    {0xC8, "CP1250"},       {0xC9, "CP1251"},
                    {0x96, "MAC-CYRILLIC"}, {0x97, "MAC-CENTRALEUROPE"},
                    {0x98, "x-mac-greek"}};
  for (const auto& d : documented) EXPECT_STREQ(language_driver_code_page(d.driver), d.name) << int{d.driver};
  EXPECT_EQ(language_driver_code_page(0), nullptr);
  for (int driver = 0; driver < 256; ++driver) {
    const char* name = language_driver_code_page(static_cast<uint8_t>(driver));
    if (name != nullptr) {
      EXPECT_TRUE(CodePage::open(name).has_value()) << name;
    }
  }
}

TEST(CodePageConversion, TypedTextGoesIntoTheCodePageAndBack) {
  std::optional<CodePage> dos = CodePage::open("CP850");
  ASSERT_TRUE(dos.has_value());
  EXPECT_EQ(dos->from_utf8("M\xC3\xBCller"), "M\x81ller");
  EXPECT_EQ(dos->to_utf8("M\x81ller"), "M\xC3\xBCller");

  std::string lacking;
  EXPECT_EQ(dos->from_utf8("5 \xE2\x82\xAC", &lacking), std::nullopt);  // no euro sign in 850
  EXPECT_EQ(lacking, "\xE2\x82\xAC");
  EXPECT_EQ(dos->from_utf8("a\xFF", &lacking), std::nullopt);  // not UTF-8
  EXPECT_EQ(lacking, "");

  std::optional<CodePage> utf8 = CodePage::open("UTF-8");
  ASSERT_TRUE(utf8.has_value());
  EXPECT_EQ(utf8->from_utf8("M\xC3\xBCller"), "M\xC3\xBCller");
}

// The guess reads the table's own text: the DOS text of big.dbf reads as 850, and a table of
// Polish names written in 1250, only past its first megabyte, as 1250.
TEST(TableCodePageGuess, ReadsTheTablesOwnText) {
  {
    test::MessageRecorder messages;
    DbContext context;
    DataFile data(&context);
    ASSERT_EQ(data.open(test::fixture_path("big.dbf").c_str()), 0);
    const std::vector<CodePageGuess::Likely> ranked = guess_table_code_page(data).ranked();
    ASSERT_FALSE(ranked.empty());
    EXPECT_EQ(ranked[0].name, "CP850");
  }
  test::TempDir dir;
  // Past the first megabyte of records only.
  std::vector<test::DbfRecord> rows(200000, {{"Smith"}});
  for (size_t row = 60000; row < rows.size(); row += 500) {
    rows[row] = {
        {"\xA3\xF3"
         "d\xBF"}};  // Łódź
    rows[row + 1] = {
        {"Zaj\xB9"
         "czkowski"}};  // Zajączkowski
  }
  const std::string table = dir.write("POLISH.DBF", test::dbf_image({{"NAME", 'C', 20, 0}}, rows));
  test::MessageRecorder messages;
  DbContext context;
  DataFile data(&context);
  ASSERT_EQ(data.open(table.c_str()), 0);
  const CodePageGuess guess = guess_table_code_page(data);
  ASSERT_TRUE(guess.has_high_bytes());
  EXPECT_EQ(guess.ranked()[0].name, "CP1250");
}

// A table that names no code page is read in the one its text reads best in, with the next
// likeliest named when the text cannot tell them apart; ASCII text keeps the default.
TEST(TableCodePageGuess, NamesTheCodePageWhenNothingElseDoes) {
  const struct {
    std::vector<test::DbfRecord> rows;
    const char* description;
    const char* also_likely;
  } cases[] = {
      {{{{"\xA3\xF3"
          "d\xBF"}},
        {{"Zaj\xB9"
          "czkowski"}}},
       "CP1250 (found in the text)",
       ""},
      {{{{"M\x81ller"}}, {{"J\x81rgen"}}}, "CP850 (found in the text)", "CP437"},
      {{{{"M\xC3\xBCller"}}}, "UTF-8 (found in the text)", ""},
      {{{{"Smith"}}}, "CP1252 (the default)", ""},
  };
  unsetenv(code_page_variable);
  for (const auto& c : cases) {
    test::TempDir dir;
    const std::string table = dir.write("NAMES.DBF", test::dbf_image({{"NAME", 'C', 20, 0}}, c.rows));
    test::MessageRecorder messages;
    DbContext context;
    DataFile data(&context);
    ASSERT_EQ(data.open(table.c_str()), 0);
    const TableCodePage found = find_table_code_page(data, "", "--codepage");
    EXPECT_EQ(found.description(), c.description);
    EXPECT_EQ(found.also_likely, c.also_likely) << c.description;
  }
}

// Converters that hold a letter back for a combining mark that may follow (Hebrew, Vietnamese)
// still give every byte its character, ASCII field names included; so does a code page of our
// own table.
TEST(CodePageConversion, EveryByteGivesItsCharacterBothWays) {
  const struct {
    const char* code_page;
    const char* stored;
    const char* utf8;
  } cases[] = {
      {"CP1255", "Shalom \xF9\xEC\xE5\xED", "Shalom \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
      {"CP1255", "\xF9\xC8", "\xD7\xA9\xD6\xB8"},  // shin, then a qamats that follows it
      {"CP1258", "NAME", "NAME"},
      {"CP1258", "Vi\xEAt", "Vi\xC3\xAAt"},
      // Macintosh Greek has no converter in the C library: its own table, both ways.
      {"x-mac-greek", "\xA1\xE1\xF4\xEB\xE1 \x9C", "\xCE\x93\xCE\xB1\xCF\x84\xCE\xBA\xCE\xB1 \xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    std::optional<CodePage> page = CodePage::open(c.code_page);
    ASSERT_TRUE(page.has_value()) << c.code_page;
    EXPECT_EQ(page->to_utf8(c.stored), c.utf8) << c.code_page << " " << c.stored;
    EXPECT_EQ(page->from_utf8(c.utf8), std::string(c.stored)) << c.code_page << " " << c.utf8;
  }
}

}  // namespace
}  // namespace vx
