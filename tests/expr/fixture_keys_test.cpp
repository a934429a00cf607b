// The keys that an independent xBase system stored in the fixture indexes are the contract:
// the key of every record, built from the index's own key expression, must match them byte for
// byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "engine/base/db_context.h"
#include "engine/base/str.h"
#include "engine/data/data_file.h"
#include "engine/expr/expr.h"
#include "tests/support/message_recorder.h"

namespace vx::test {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads the low byte first: 0x34 0x12 gives 0x1234. The cast to uint8_t is needed where char is
// signed, as a byte of 0x80 or more would otherwise set all the higher bits. at() throws when an
// offset lies outside the file.
uint32_t u16_at(const std::string& bytes, size_t at) {
  return static_cast<uint8_t>(bytes.at(at)) | (static_cast<uint8_t>(bytes.at(at + 1)) << 8);
}

uint32_t u32_at(const std::string& bytes, size_t at) {
  return u16_at(bytes, at) | (u16_at(bytes, at + 2) << 16);
}

// The entries of a (trusted) fixture index: its key expression and each record's stored key.
struct StoredIndex {
  std::string expression;
  uint32_t key_size = 0;
  std::map<uint32_t, std::string> keys;
};

// Walks the tree from one block down. A block starts with its key count, then a table of 16-bit
// item offsets counted from the block's start. An item holds a child block's file offset (0 for
// none), a record number and the key bytes. The depth limit ends the recursion if blocks refer to
// each other in a circle. ASSERT needs a void function, hence the result parameter.
void collect(const std::string& file, uint32_t block, uint32_t key_size, int depth, StoredIndex& index) {
  ASSERT_LT(depth, 32);
  const uint32_t count = u16_at(file, block);
  for (uint32_t i = 0; i <= count; ++i) {
    const uint32_t item = block + u16_at(file, block + 2 + 2 * i);
    const uint32_t child = u32_at(file, item);
    if (child != 0) collect(file, child, key_size, depth + 1, index);
    // Item `count` only carries the child after the last key.
    if (i < count) index.keys[u32_at(file, item + 4)] = file.substr(item + 8, key_size);
  }
}

StoredIndex read_index(const std::string& path) {
  const std::string file = read_file(path);
  StoredIndex index;
  // Guards the fixed header offsets read below: the root block's offset at 4, the key size at 14
  // and the expression at 22.
  if (file.size() < 1024) {
    ADD_FAILURE() << "cannot read " << path;
    return index;
  }
  index.key_size = u16_at(file, 14);
  // Passing through c_str() cuts the 256-byte area at its first NUL; otherwise the padding would
  // become part of the expression.
  index.expression = file.substr(22, 256).c_str();
  collect(file, u32_at(file, 4), index.key_size, 0, index);
  return index;
}

struct FixtureIndex {
  const char* table;
  const char* index;
  const char* expression;
  int16_t key_type;
};

void PrintTo(const FixtureIndex& c, std::ostream* os) { *os << c.index; }

class FixtureKeysTest : public testing::TestWithParam<FixtureIndex> {};

TEST_P(FixtureKeysTest, EveryRecordGivesTheStoredKey) {
  const FixtureIndex& c = GetParam();
  MessageRecorder recorder;
  DbContext context;
  DataFile data(&context);
  ASSERT_EQ(data.open((std::string(VANTORIX_FIXTURES_DIR) + "/" + c.table).c_str()), 0);
  const StoredIndex stored = read_index(std::string(VANTORIX_FIXTURES_DIR) + "/" + c.index);
  // Checked before any key, so that a wrong or unreadable index stops the test here and not with a
  // mismatch for every record.
  ASSERT_EQ(stored.expression, c.expression);
  // The map keeps one key per record number, so an entry lost or stored twice for one record would
  // leave it smaller than the table.
  ASSERT_EQ(static_cast<int32_t>(stored.keys.size()), data.record_count());

  Expr expr(data);
  expr.set_source(StrPtr(stored.expression.c_str()));
  StrAlloc key(&context);
  int mismatches = 0;
  // The map runs in record order, not key order. One Expr and one key string serve all records, so
  // a value left over from the previous record would show up as a mismatch.
  for (const auto& [record, stored_key] : stored.keys) {
    ASSERT_EQ(data.read_record(static_cast<int32_t>(record)), 0);
    ASSERT_EQ(expr.key_value(key), c.key_type) << recorder.last_text();
    const std::string built(key.ptr(), key.len());
    // Every mismatch is counted, but only the first five are printed; the order of the two
    // conditions matters, since the count must not rise for equal keys.
    if (built != stored_key && ++mismatches <= 5)
      ADD_FAILURE() << c.index << " record " << record << ": built \"" << built << "\", stored \""
                    << stored_key << "\"";
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_EQ(recorder.count(), 0u);
}

// Each expression is written exactly as the index holds it, blanks included, because the test
// compares the two texts before it builds keys.
INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureKeysTest,
                         testing::Values(FixtureIndex{"test.dbf", "tlast.ntx", "LAST", 'C'},
                                         FixtureIndex{"test.dbf", "tname.ntx", "UPPER(LAST+FIRST)", 'C'},
                                         FixtureIndex{"test.dbf", "tage.ntx", "AGE", 'c'},
                                         FixtureIndex{"test.dbf", "tsalary.ntx", "SALARY", 'c'},
                                         FixtureIndex{"test.dbf", "thired.ntx", "HIREDATE", 'd'},
                                         FixtureIndex{"test.dbf", "tstate.ntx", "STATE+DTOS(HIREDATE)", 'C'},
                                         FixtureIndex{"big.dbf", "bname.ntx", "NAME", 'C'},
                                         FixtureIndex{"big.dbf", "bamount.ntx", "AMOUNT", 'c'},
                                         FixtureIndex{"big.dbf", "bdue.ntx", "DUE", 'd'},
                                         FixtureIndex{"big.dbf", "bcity.ntx", "UPPER(CITY)+STR(ID,6)", 'C'},
                                         FixtureIndex{"tprice.dbf", "tprstr.ntx", "STR( PRICE, 10, 2 )", 'C'},
                                         FixtureIndex{"tprice.dbf", "tpr0.ntx", "STR( PRICE, 6, 0 )", 'C'},
                                         FixtureIndex{"tprice.dbf", "tpr3.ntx", "STR( PRICE * 3, 12, 2 )",
                                                      'C'}));

}  // namespace
}  // namespace vx::test
