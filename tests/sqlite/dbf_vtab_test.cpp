// The "dbf" virtual tables against an oracle: every query runs over the virtual tables and over
// plain SQLite tables loaded from vantorix-dump's JSON of the same files, and the results must
// be the same; the key-range queries must also be planned on the index they name.
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/db_context.h"
#include "engine/data/indexed_data_file.h"
#include "tests/support/dbf_writer.h"
#include "tests/support/ntx_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/dump_runner.h"
#include "tools/sqlite/dbf_module.h"

namespace {

using vx::dump_test::run_dump;

std::string fixture(const std::string& name) { return std::string(VANTORIX_FIXTURES_DIR) + "/" + name; }

class Database {
 public:
  Database() {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&vx::sqlite::init_extension));
    EXPECT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
  }
  ~Database() { sqlite3_close(db_); }
  sqlite3* get() const { return db_; }

  // SQLITE_OK or the error code; the message in error().
  int exec(const std::string& sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    error_ = message ? message : "";
    sqlite3_free(message);
    return rc;
  }
  const std::string& error() const { return error_; }

  // Every row as "type:value|type:value...", in the order SQLite gave them.
  std::vector<std::string> rows(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return out;
    }
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        if (i > 0) row.push_back('|');
        const int type = sqlite3_column_type(statement, i);
        row.push_back("?ifbtn"[type]);  // SQLITE_INTEGER 1 ... SQLITE_NULL 5
        row.push_back(':');
        if (type != SQLITE_NULL)
          row.append(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)),
                     static_cast<size_t>(sqlite3_column_bytes(statement, i)));
      }
      out.push_back(row);
    }
    if (rc != SQLITE_DONE) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    return out;
  }

  // The error of a statement that must fail: its message, or "" when it ran.
  std::string failure(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return sqlite3_errmsg(db_);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    std::string message = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
    sqlite3_finalize(statement);
    return message;
  }

  std::string plan(const std::string& sql) {
    std::string text;
    for (const std::string& row : rows("EXPLAIN QUERY PLAN " + sql)) text.append(row).append("\n");
    return text;
  }

 private:
  sqlite3* db_ = nullptr;
  std::string error_;
};

// A table of the oracle: the same columns and declared types as the virtual table, the rows of
// the dump's JSON (JSON Lines, deleted records left out unless asked for).
void load_oracle(Database& db, const std::string& virtual_table, const std::string& oracle, const std::string& file,
                 bool deleted) {
  std::vector<std::pair<std::string, std::string>> columns;
  for (const std::string& row : db.rows("SELECT name, type FROM pragma_table_xinfo('" + virtual_table + "')")) {
    const size_t bar = row.find('|');
    columns.emplace_back(row.substr(2, bar - 2), row.substr(bar + 3));
  }
  ASSERT_FALSE(columns.empty()) << virtual_table;
  std::string create = "CREATE TABLE " + oracle + "(", insert = "INSERT INTO " + oracle + " SELECT ";
  for (size_t i = 0; i < columns.size(); ++i) {
    const std::string& name = columns[i].first;
    if (i > 0) {
      create.append(", ");
      insert.append(", ");
    }
    create.append("\"" + name + "\" " + columns[i].second);
    if (name == "recno" || name == "deleted")
      insert.append("json_extract(?1, '$." + name + "')");
    else
      insert.append("json_extract(?1, '$.\"" + name + "\"')");
  }
  create.append(")");
  insert.append(deleted ? "" : " WHERE NOT json_extract(?1, '$.deleted')");
  ASSERT_EQ(db.exec(create), SQLITE_OK) << db.error();
  const vx::dump_test::DumpRun run = run_dump({"--format", "json", "--recno", "--deleted", "--no-group", file});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  sqlite3_stmt* statement = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.get(), insert.c_str(), -1, &statement, nullptr), SQLITE_OK) << insert;
  ASSERT_EQ(db.exec("BEGIN"), SQLITE_OK);
  for (const std::string& line : vx::dump_test::lines_of(run.out)) {
    sqlite3_bind_text(statement, 1, line.data(), static_cast<int>(line.size()), SQLITE_TRANSIENT);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_DONE) << sqlite3_errmsg(db.get());
    sqlite3_reset(statement);
  }
  sqlite3_finalize(statement);
  ASSERT_EQ(db.exec("COMMIT"), SQLITE_OK);
}

// Every table of the queries, as a virtual table and as its oracle (o_ and its name).
class DbfQueryTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new vx::test::TempDir("SQL");
    // A table of states to join with test.dbf, with an index on its STATE of its own.
    const std::vector<vx::test::DbfField> fields = {{"STATE", 'C', 2, 0}, {"REGION", 'C', 12, 0}};
    std::vector<vx::test::DbfRecord> records;
    const char* const states[][2] = {{"IL", "Midwest"}, {"MA", "Northeast"}, {"WY", "West"}, {"CA", "West"},
                                     {"NY", "Northeast"}, {"TX", "South"},   {"FL", "South"}, {"OH", "Midwest"}};
    for (const auto& state : states) records.push_back({{state[0], state[1]}, false});
    dir_->write("states.dbf", vx::test::dbf_image(fields, records));
    // A table in UTF-8 (its sidecar says so) with an index on its NAME: an order SQL shares.
    const std::vector<vx::test::DbfField> name_fields = {{"NAME", 'C', 12, 0}, {"N", 'N', 4, 0}};
    std::vector<vx::test::DbfRecord> names;
    const char* const words[] = {"Zoe", "Ärger", "Bob", "Émile", "alice", "Bob", "Øre", "Carl", "", "Ann"};
    int n = 0;
    for (const char* word : words) names.push_back({{word, std::to_string(++n)}, false});
    dir_->write("names.dbf", vx::test::dbf_image(name_fields, names));
    dir_->write("names.cpg", "UTF-8\n");
    {
      vx::DbContext context;
      context.auto_open_index = 0;
      vx::IndexedDataFile data(&context, dir_->path("states.dbf").c_str());
      dir_->write("tstate2.ntx", vx::test::ntx_image(data, "STATE"));
      vx::IndexedDataFile name_data(&context, dir_->path("names.dbf").c_str());
      dir_->write("names.ntx", vx::test::ntx_image(name_data, "NAME"));
      vx::IndexedDataFile big(&context, fixture("big.dbf").c_str());
      dir_->write("bupname.ntx", vx::test::ntx_image(big, "UPPER(NAME)"));
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }

  void SetUp() override {
    // test.dbf's group file opens tlast (index 0) and tage (1).
    create("test", "'" + fixture("test.dbf") + "', index='" + fixture("tname.ntx") + "', index='" +
                       fixture("thired.ntx") + "', index='" + fixture("tstate.ntx") + "', index='" +
                       fixture("tsalary.ntx") + "'");
    load_oracle(db_, "test", "o_test", fixture("test.dbf"), false);
    create("big", "'" + fixture("big.dbf") + "', index='" + fixture("bname.ntx") + "', index='" +
                      fixture("bamount.ntx") + "', index='" + fixture("bdue.ntx") + "', index='" +
                      fixture("bcity.ntx") + "', index='" + dir_->path("bupname.ntx") + "'");
    load_oracle(db_, "big", "o_big", fixture("big.dbf"), false);
    create("bigd", "'" + fixture("big.dbf") + "', deleted=1");
    load_oracle(db_, "bigd", "o_bigd", fixture("big.dbf"), true);
    create("states", "'" + dir_->path("states.dbf") + "', index='" + dir_->path("tstate2.ntx") + "'");
    load_oracle(db_, "states", "o_states", dir_->path("states.dbf"), false);
    create("names", "'" + dir_->path("names.dbf") + "', index='" + dir_->path("names.ntx") + "'");
    load_oracle(db_, "names", "o_names", dir_->path("names.dbf"), false);
  }

  void create(const std::string& name, const std::string& arguments) {
    ASSERT_EQ(db_.exec("CREATE VIRTUAL TABLE " + name + " USING dbf(" + arguments + ")"), SQLITE_OK) << db_.error();
  }

  // The query with every table name t replaced by o_t, and a * by the fields of its table (the
  // oracle's recno and deleted are columns like the others, not hidden ones).
  std::string over_oracle(std::string sql) {
    for (const char* name : {"bigd", "big", "test", "states", "names"}) {
      const std::string from = std::string(" ") + name + " ", to = std::string(" o_") + name + " ";
      if (const size_t star = sql.find(" * FROM" + from); star != std::string::npos) {
        std::string fields;
        for (const std::string& row : db_.rows("SELECT name FROM pragma_table_info('" + std::string(name) + "')"))
          fields.append(fields.empty() ? "" : ", ").append("\"" + row.substr(2) + "\"");
        sql.replace(star + 1, 1, fields);
      }
      for (size_t at = 0; (at = sql.find(from, at)) != std::string::npos; at += to.size()) sql.replace(at, from.size(), to);
    }
    return sql;
  }

  static vx::test::TempDir* dir_;
  Database db_;
};

vx::test::TempDir* DbfQueryTest::dir_ = nullptr;

struct QueryCase {
  const char* sql;    // table names stand between blanks, so that the oracle's can replace them
  const char* plan;   // what EXPLAIN QUERY PLAN must say ("INDEX 2:k" is a walk of index k)
  bool ordered;       // the rows' order counts: the first column's sequence must match
};

const QueryCase query_cases[] = {
    // Record order.
    {"SELECT * FROM test ", "INDEX 0:", false},
    {"SELECT recno, deleted, * FROM bigd WHERE deleted ", "INDEX 0:", false},
    {"SELECT count(*) FROM bigd ", "", false},
    {"SELECT CITY, count(*), sum(AMOUNT), min(DUE), max(NAME) FROM big GROUP BY CITY ", "", false},
    {"SELECT * FROM big WHERE NOTE IS NOT NULL ", "INDEX 0:", false},
    {"SELECT * FROM big WHERE PAID AND AMOUNT > 0 AND AMOUNT < 10 ", "", false},
    // A record by its number.
    {"SELECT recno, * FROM test WHERE rowid = 7 ", "INDEX 1:", false},
    {"SELECT recno, * FROM big WHERE recno = 97 ", "INDEX 1:", false},  // deleted: not there
    {"SELECT recno, * FROM bigd WHERE recno = 97 ", "INDEX 1:", false},
    {"SELECT recno FROM test WHERE recno = 0 OR recno = 501 ", "", false},
    // Key ranges of character keys.
    {"SELECT * FROM test WHERE LAST >= 'Sa' AND LAST < 'Sc' ", "INDEX 2:0+", false},
    {"SELECT * FROM test WHERE LAST = 'Saylors' ", "INDEX 2:0+", false},
    {"SELECT * FROM test WHERE LAST > 'W' ", "INDEX 2:0+", false},
    {"SELECT * FROM test WHERE LAST <= 'B' ", "INDEX 2:0+", false},
    {"SELECT * FROM test WHERE LAST < 'Ba ' ", "INDEX 2:0+", false},
    {"SELECT * FROM test WHERE LAST LIKE 'sa%' ", "INDEX 2:", false},
    {"SELECT * FROM test WHERE LAST = 'Nobody' ", "INDEX 2:0+", false},
    {"SELECT * FROM test WHERE STATE = 'IL' ", "INDEX 2:4+", false},
    {"SELECT * FROM test WHERE STATE = 'IL' AND HIREDATE > '1990-01-01' ", "INDEX 2:", false},
    {"SELECT * FROM big WHERE NAME >= 'Ng' AND NAME < 'Nh' ", "INDEX 2:0+", false},
    {"SELECT * FROM big WHERE NAME >= 'Mü' AND NAME < 'Mz' ", "INDEX 2:0+", false},
    {"SELECT * FROM big WHERE NAME = 'Nguyen, Müller 5865' ", "INDEX 2:", false},
    {"SELECT * FROM big WHERE NAME LIKE 'nguyen, m%' ", "INDEX 2:4+", false},  // UPPER(NAME)
    {"SELECT * FROM big WHERE CITY LIKE 'je%' ", "INDEX 2:3+", false},          // UPPER(CITY)+STR(ID,6)
    {"SELECT * FROM big WHERE CITY = 'Jena' AND ID < 500 ", "INDEX 2:", false},
    // Numbers and dates.
    {"SELECT * FROM test WHERE AGE > 40 AND AGE < 50 ", "INDEX 2:1+", false},
    {"SELECT * FROM test WHERE AGE = 28 ", "INDEX 2:1+", false},
    {"SELECT * FROM test WHERE AGE >= 30.5 AND AGE <= '33' ", "INDEX 2:1+", false},
    {"SELECT * FROM test WHERE SALARY > 100000 ", "INDEX 2:5+", false},
    {"SELECT * FROM big WHERE AMOUNT > -100 AND AMOUNT < 100 ", "INDEX 2:1+", false},
    {"SELECT * FROM big WHERE AMOUNT < -9990 ", "INDEX 2:1+", false},
    {"SELECT * FROM big WHERE AMOUNT = -8952.71 ", "INDEX 2:1+", false},
    {"SELECT * FROM test WHERE HIREDATE >= '1990-01-01' AND HIREDATE < '1991-01-01' ", "INDEX 2:3+", false},
    {"SELECT * FROM big WHERE DUE = '1981-01-24' ", "INDEX 2:2+", false},
    {"SELECT * FROM big WHERE DUE < '1980-03' ", "INDEX 0:", false},  // no full date: no bound, a scan
    // Orders the walk answers.
    {"SELECT HIREDATE, LAST FROM test WHERE HIREDATE >= '1990-01-01' ORDER BY HIREDATE DESC ", "INDEX 2:3-", true},
    {"SELECT DUE, ID FROM big ORDER BY DUE ", "INDEX 2:2+", true},
    {"SELECT NAME, N FROM names ORDER BY NAME ", "INDEX 2:0+", true},
    {"SELECT NAME, N FROM names WHERE NAME > 'B' ORDER BY NAME DESC ", "INDEX 2:0-", true},
    {"SELECT NAME, N FROM names WHERE NAME < 'Émile' ORDER BY NAME DESC ", "INDEX 2:0-", true},
    // Orders SQLite sorts: a code page that orders its letters otherwise, a number key's nulls.
    {"SELECT LAST, FIRST FROM test WHERE LAST > 'S' ORDER BY LAST ", "TEMP B-TREE", true},
    {"SELECT AGE, LAST FROM test ORDER BY AGE DESC ", "TEMP B-TREE", true},
    // Joins.
    {"SELECT s.REGION, count(*), avg(t.SALARY) FROM test t JOIN states s ON s.STATE = t.STATE GROUP BY s.REGION ",
     "INDEX 2:4+=", false},
    {"SELECT t.LAST, b.NAME FROM test t JOIN big b ON b.ID = t.AGE WHERE t.LAST >= 'S' AND t.LAST < 'T' ", "", false},
    {"SELECT a.recno, b.recno FROM test a JOIN test b ON a.LAST = b.LAST AND a.recno < b.recno ", "", false},
};

TEST_F(DbfQueryTest, QueriesGiveWhatAPlainTableGivesAndUseTheIndexTheyName) {
  for (const QueryCase& c : query_cases) {
    SCOPED_TRACE(c.sql);
    std::vector<std::string> got = db_.rows(c.sql);
    std::vector<std::string> expected = db_.rows(over_oracle(c.sql));
    if (c.ordered) {
      auto first_column = [](const std::vector<std::string>& rows) {
        std::vector<std::string> out;
        for (const std::string& row : rows) out.push_back(row.substr(0, row.find('|')));
        return out;
      };
      EXPECT_EQ(first_column(got), first_column(expected));
    }
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> missing, extra;
    std::set_difference(expected.begin(), expected.end(), got.begin(), got.end(), std::back_inserter(missing));
    std::set_difference(got.begin(), got.end(), expected.begin(), expected.end(), std::back_inserter(extra));
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(missing.empty()) << missing.size() << " rows missing, the first: " << missing.front();
    EXPECT_TRUE(extra.empty()) << extra.size() << " rows too many, the first: " << extra.front();
    EXPECT_NE(db_.plan(c.sql).find(c.plan), std::string::npos) << db_.plan(c.sql);
  }
}

TEST_F(DbfQueryTest, AnOrderTheWalkAnswersNeedsNoSort) {
  for (const char* sql : {"SELECT * FROM big ORDER BY DUE DESC", "SELECT * FROM names ORDER BY NAME",
                          "SELECT * FROM test WHERE HIREDATE > '1991-01-01' ORDER BY HIREDATE"})
    EXPECT_EQ(db_.plan(sql).find("B-TREE"), std::string::npos) << sql << "\n" << db_.plan(sql);
}

TEST_F(DbfQueryTest, AViewReadsTheTableItNames) {
  ASSERT_EQ(db_.exec("CREATE VIEW cities AS SELECT CITY, count(*) AS n FROM big GROUP BY CITY"), SQLITE_OK) << db_.error();
  EXPECT_EQ(db_.rows("SELECT * FROM cities ORDER BY CITY"),
            db_.rows("SELECT CITY, count(*) AS n FROM o_big GROUP BY CITY ORDER BY CITY"));
}

TEST_F(DbfQueryTest, WritesFailAndLeaveTheFileAsItWas) {
  const auto bytes = [] {
    std::ifstream in(fixture("test.dbf"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes();
  for (const char* sql : {"INSERT INTO test(LAST) VALUES ('New')", "UPDATE test SET LAST = 'X' WHERE recno = 1",
                          "DELETE FROM test WHERE recno = 2"}) {
    EXPECT_EQ(db_.exec(sql), SQLITE_READONLY) << sql;
    EXPECT_NE(db_.error().find("read only"), std::string::npos) << db_.error();
  }
  EXPECT_EQ(bytes(), before);
}

TEST_F(DbfQueryTest, TheQuickLookGivesEveryRecordAsJson) {
  const std::string path = fixture("big.dbf");
  EXPECT_EQ(db_.rows("SELECT count(*) FROM dbf('" + path + "')"), std::vector<std::string>{"i:20000"});
  EXPECT_EQ(db_.rows("SELECT json_extract(record, '$.NAME'), json_extract(record, '$.AMOUNT') FROM dbf('" + path +
                     "') WHERE recno = 2"),
            db_.rows("SELECT NAME, AMOUNT FROM big WHERE recno = 2"));
  EXPECT_EQ(db_.rows("SELECT json_extract(record, '$.NOTE') FROM dbf('" + path + "') WHERE recno = 7"),
            db_.rows("SELECT NOTE FROM big WHERE recno = 7"));
  // Two files in one statement, each call with its own columns.
  EXPECT_EQ(db_.rows("SELECT count(*), max(json_extract(b.record, '$.CITY')), max(json_extract(t.record, '$.LAST')) "
                     "FROM dbf('" + path + "') b JOIN dbf('" + fixture("test.dbf") + "') t ON t.recno = b.recno"),
            db_.rows("SELECT count(*), max(b.CITY), max(t.LAST) FROM bigd b JOIN test t ON t.recno = b.recno"));
  EXPECT_NE(db_.failure("SELECT * FROM dbf('" + fixture("missing.dbf") + "')").find("Error #"), std::string::npos);
}

TEST(DbfModuleTest, BadArgumentsAreRefusedWithTheReason) {
  Database db;
  const struct {
    std::string arguments, said;
  } cases[] = {
      {"", "no table named"},
      {"'" + fixture("test.dbf") + "', colour=1", "unknown option colour"},
      {"'" + fixture("test.dbf") + "', deleted=2", "deleted takes 0 or 1"},
      {"'" + fixture("missing.dbf") + "'", "Error #"},
      {"'" + fixture("test.dbf") + "', index='" + fixture("missing.ntx") + "'", "Error #"},
      {"'" + fixture("test.dbf") + "', codepage='KLINGON'", "not known"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_NE(db.exec("CREATE VIRTUAL TABLE t USING dbf(" + c.arguments + ")"), SQLITE_OK);
    EXPECT_NE(db.error().find(c.said), std::string::npos) << db.error();
  }
}

// Damage gives SQLite's error with the engine's message, never rows that are wrong.
TEST(DbfModuleTest, DamageGivesAnErrorNotRows) {
  vx::test::TempDir dir("SQLDAMAGE");
  std::ifstream in(fixture("big.dbf"), std::ios::binary);
  const std::string table(std::istreambuf_iterator<char>(in), {});
  std::ifstream index_in(fixture("bname.ntx"), std::ios::binary);
  const std::string index(std::istreambuf_iterator<char>(index_in), {});
  dir.write("big.dbf", table);
  // Every block of the index after the header overwritten with bytes no tree holds.
  std::string broken = index;
  for (size_t at = 1024; at + 16 < broken.size(); at += 1024) broken.replace(at, 16, std::string(16, '\xEE'));
  dir.write("broken.ntx", broken);
  // An index of another table: its keys are not those of these records.
  std::string other = table;
  for (size_t at = 258 + 1 + 6; at + 30 < other.size(); at += 88) other[at] = 'A';
  dir.write("other.dbf", other);
  dir.write("other.ntx", index);
  // A header that names no dialect.
  std::string bad_header = table;
  bad_header[0] = '\x77';
  dir.write("bad.dbf", bad_header);

  Database db;
  ASSERT_EQ(db.exec("CREATE VIRTUAL TABLE b USING dbf('" + dir.path("big.dbf") + "', index='" +
                    dir.path("broken.ntx") + "')"),
            SQLITE_OK)
      << db.error();
  EXPECT_NE(db.failure("SELECT * FROM b WHERE NAME >= 'N' AND NAME < 'O'").find("Error #"), std::string::npos);
  ASSERT_EQ(db.exec("CREATE VIRTUAL TABLE o USING dbf('" + dir.path("other.dbf") + "', index='" +
                    dir.path("other.ntx") + "')"),
            SQLITE_OK)
      << db.error();
  EXPECT_NE(db.failure("SELECT * FROM o WHERE NAME >= 'N' AND NAME < 'O'").find("out of date"), std::string::npos);
  EXPECT_NE(db.exec("CREATE VIRTUAL TABLE h USING dbf('" + dir.path("bad.dbf") + "')"), SQLITE_OK);
  EXPECT_NE(db.error().find("Error #"), std::string::npos) << db.error();
  // A table cut short after its virtual table was made: the records it lost are not there.
  std::filesystem::resize_file(dir.path("big.dbf"), 258 + 88 * 100);
  EXPECT_EQ(db.failure("SELECT * FROM b"), "");
}

}  // namespace
