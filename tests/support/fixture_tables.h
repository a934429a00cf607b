// The layouts of the fixture tables (tests/fixtures) as their headers and field descriptors
// give them, written once for every test that checks a table's structure.
#pragma once

#include <cstdint>
#include <vector>

namespace vx::test {

struct FixtureField {
  const char* name;
  char type;
  uint16_t width;
  int16_t decimals;
};

struct FixtureTable {
  const char* file;
  uint8_t version;  // the header's first byte
  uint16_t header_length;
  uint16_t record_length;  // the deletion flag included
  int32_t record_count;
  std::vector<FixtureField> fields;  // in the order of the descriptors
};

inline const FixtureTable test_dbf_layout{"test.dbf",
                                          3,
                                          386,
                                          200,
                                          500,
                                          {{"FIRST", 'C', 20, 0},
                                           {"LAST", 'C', 20, 0},
                                           {"STREET", 'C', 30, 0},
                                           {"CITY", 'C', 30, 0},
                                           {"STATE", 'C', 2, 0},
                                           {"ZIP", 'C', 10, 0},
                                           {"HIREDATE", 'D', 8, 0},
                                           {"MARRIED", 'L', 1, 0},
                                           {"AGE", 'N', 2, 0},
                                           {"SALARY", 'N', 6, 0},
                                           {"NOTES", 'C', 70, 0}}};

inline const FixtureTable big_dbf_layout{"big.dbf",
                                         131,
                                         258,
                                         88,
                                         20000,
                                         {{"ID", 'N', 6, 0},
                                          {"NAME", 'C', 30, 0},
                                          {"CITY", 'C', 20, 0},
                                          {"AMOUNT", 'N', 12, 2},
                                          {"DUE", 'D', 8, 0},
                                          {"PAID", 'L', 1, 0},
                                          {"NOTE", 'M', 10, 0}}};

inline const FixtureTable empty_dbf_layout{"empty.dbf", 3, 98, 14, 0, {{"CODE", 'C', 8, 0}, {"QTY", 'N', 5, 0}}};

}  // namespace vx::test
