#include "tests/expr/expr_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

namespace vx::test {

ExprTable::ExprTable(const std::vector<DbfField>& fields, const std::vector<DbfRecord>& records,
                     const std::string& name)
    : path(dir.path(name + ".dbf")) {
  // A type letter dBase III does not hold makes it a Visual FoxPro table, which holds more.
  uint8_t version = 3;
  for (const DbfField& field : fields)
    if (std::string_view("CNFDLM").find(field.type) == std::string_view::npos) version = 0x30;
  if (!write_bytes(path, dbf_image(fields, records, version))) ADD_FAILURE() << "cannot write " << path;
  if (data.open(path.c_str()) != 0) ADD_FAILURE() << "cannot open " << path;
  if (!records.empty() && data.read_record(1) != 0) ADD_FAILURE() << "cannot read record 1";
}

ExprTable::~ExprTable() { data.close(); }

std::vector<DbfField> ExprTable::people_fields() {
  return {
      {"NAME", 'C', 10, 0},  {"LAST", 'C', 8, 0},   {"AMOUNT", 'N', 9, 2}, {"QTY", 'N', 4, 0},
      {"BLANKN", 'N', 5, 0}, {"BORN", 'D', 8, 0},   {"PAID", 'L', 1, 0},   {"MEMO", 'M', 10, 0},
      {"ODD", 'T', 8, 0},    {"NOTES", 'C', 70, 0},  {"COUNT", 'I', 4, 0},  {"PRICE", 'Y', 8, 4},
      {"WEIGHT", 'B', 8, 0},
  };
}

std::vector<DbfRecord> ExprTable::people_records() {
  return {
      // Binary numbers in their stored bytes: the integer 42, the currency 12345.6789 (ten-thousandths),
      // the double 2.5.
      {{"abc Def", "Smith", "-12.50", "42", "", "19910315", "T", "17", "xyz", std::string(70, 'n'),
        std::string("\x2a\0\0\0", 4), std::string("\x15\xcd\x5b\x07\0\0\0\0", 8), double_bytes(2.5)},
       false},
      {{"Zed", "Jones", "1234.50", "-7", "", "", "F", "", "", "", std::string(4, '\xff'), std::string(8, '\0'),
        double_bytes(-1)},
       true},
  };
}

Outcome outcome_of(DataFile& data, const std::string& text, Form form) {
  Expr expr(data);
  expr.set_source(StrPtr(text.c_str()));
  StrAlloc result(data.context);
  int16_t type = -1;
  switch (form) {
    case Form::raw:
      type = expr.evaluate(result);
      break;
    case Form::key:
      type = expr.key_value(result);
      break;
    case Form::text:
      type = expr.text_value(result);
      break;
  }
  if (type < 0) return {type, ""};
  // Every result is followed by a NUL.
  EXPECT_EQ(result.ptr()[result.len()], '\0') << text;
  return {type, std::string(result.ptr(), result.len())};
}

std::string double_bytes(double value) {
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

std::string logical_bytes(int16_t value) {
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

}  // namespace vx::test
