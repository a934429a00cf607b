// Which keys the extension reads as a leading field, and the bounds it derives.
#include "tools/sqlite/key_range.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/code_page.h"
#include "engine/base/db_context.h"
#include "engine/data/indexed_data_file.h"

namespace {

using vx::KeyForm;

TEST(KeyRangeTest, KeysLedByAFieldAreRecognised) {
  vx::DbContext context;
  context.auto_open_index = 0;
  vx::IndexedDataFile data(&context, (std::string(VANTORIX_FIXTURES_DIR) + "/test.dbf").c_str());
  const struct {
    const char* expression;
    uint16_t key_size;
    bool led;
    const char* field;
    KeyForm form;
    bool whole;
  } cases[] = {
      {"LAST", 20, true, "LAST", KeyForm::text, true},
      {"upper( last )", 20, true, "LAST", KeyForm::upper_text, true},
      {"UPPER(LAST+FIRST)", 40, true, "LAST", KeyForm::upper_text, false},
      {"UPPER(LAST)+FIRST", 40, true, "LAST", KeyForm::upper_text, false},
      {"STATE+DTOS(HIREDATE)", 10, true, "STATE", KeyForm::text, false},
      {"AGE", 2, true, "AGE", KeyForm::number, true},
      {"HIREDATE", 8, true, "HIREDATE", KeyForm::date, true},
      {"AGE+SALARY", 6, false, "", KeyForm::number, false},  // a sum, not a concatenation
      {"DTOS(HIREDATE)", 8, false, "", KeyForm::text, false},
      {"NOSUCH", 10, false, "", KeyForm::text, false},
      {"LAST", 10, false, "", KeyForm::text, false},  // a key shorter than the field
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    const std::optional<vx::KeyLead> lead = vx::key_lead(data, c.expression, c.key_size);
    ASSERT_EQ(lead.has_value(), c.led);
    if (!lead) continue;
    EXPECT_EQ(std::string(lead->field->name.view()), c.field);
    EXPECT_EQ(lead->form, c.form);
    EXPECT_EQ(lead->whole_key, c.whole);
  }
}

TEST(KeyRangeTest, NumberBoundsHoldEveryNumberThatMeetsThem) {
  // A lower bound at or below the value, an upper one at or above, in key form (zero-filled,
  // negatives mirrored), one unit of the last decimal beyond.
  EXPECT_EQ(vx::number_key(30.5, 2, 0, false), "29");
  EXPECT_EQ(vx::number_key(30.5, 2, 0, true), "32");
  EXPECT_EQ(vx::number_key(5.5, 6, 2, false), "005.49");
  EXPECT_EQ(vx::number_key(99.99, 5, 2, true), std::nullopt);  // 100.00 does not fit
  const std::optional<std::string> negative = vx::number_key(-5, 4, 0, false);  // -6: "0006" mirrored
  ASSERT_TRUE(negative);
  EXPECT_EQ(*negative, std::string(",,,&"));
  EXPECT_LT(*negative, *vx::number_key(-4, 4, 0, false));
  EXPECT_LT(*vx::number_key(-2, 4, 0, true), *vx::number_key(2, 4, 0, false));  // -1 below 1
}

TEST(KeyRangeTest, TextBoundsStopWhereTheOrdersMayDisagree) {
  const std::optional<vx::CodePage> cp850 = vx::CodePage::open("850");
  ASSERT_TRUE(cp850);
  vx::DbContext context;
  context.auto_open_index = 0;
  vx::IndexedDataFile data(&context, (std::string(VANTORIX_FIXTURES_DIR) + "/test.dbf").c_str());
  const vx::KeyLead plain = *vx::key_lead(data, "LAST", 20);
  const vx::KeyLead upper = *vx::key_lead(data, "UPPER(LAST)", 20);
  auto range = [&](const vx::KeyLead& lead, vx::Comparison op, const std::string& text) {
    vx::SqlOperand operand;
    operand.type = vx::SqlOperand::Type::text;
    operand.text = text;
    vx::KeyRange range;
    const bool bounded = vx::narrow_range(lead, op, operand, *cp850, range);
    return std::string(bounded ? "" : "none ") + (range.lower ? "[" + *range.lower : "(") + ", " +
           (range.upper ? *range.upper + "]" : ")");
  };
  EXPECT_EQ(range(plain, vx::Comparison::equal, "Smith"), "[Smith, Smith               ]");
  EXPECT_EQ(range(plain, vx::Comparison::equal, "Müller"), "[M\x81ller, M\x81ller              ]");
  EXPECT_EQ(range(plain, vx::Comparison::at_least, "Mü"), "[M, )");
  EXPECT_EQ(range(plain, vx::Comparison::less, "Ab\tc"), "(, Ab]");
  EXPECT_EQ(range(plain, vx::Comparison::less, "é"), "none (, )");
  EXPECT_EQ(range(plain, vx::Comparison::like, "sm%"), "none (, )");  // either case, one range cannot
  EXPECT_EQ(range(plain, vx::Comparison::like, "12_4%"), "[12, 12]");
  EXPECT_EQ(range(upper, vx::Comparison::like, "sm%"), "[SM, SM]");
  EXPECT_EQ(range(upper, vx::Comparison::greater, "sm"), "none (, )");
  EXPECT_EQ(vx::after_prefix("Sm"), "Sn");
  EXPECT_EQ(vx::after_prefix("S\xFF"), "T");
  EXPECT_EQ(vx::after_prefix("\xFF\xFF"), std::nullopt);
}

TEST(KeyRangeTest, OnlyCodePagesThatSortAsUnicodeKeepSqlsOrder) {
  for (const auto& [name, keeps] : {std::pair{"UTF-8", true}, {"ISO-8859-1", true}, {"850", false}, {"1252", false}}) {
    const std::optional<vx::CodePage> code_page = vx::CodePage::open(name);
    ASSERT_TRUE(code_page) << name;
    EXPECT_EQ(vx::orders_as_unicode(*code_page), keeps) << name;
  }
}

}  // namespace
