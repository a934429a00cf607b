// Export into databases: every fixture table written into SQLite and read back through
// libsqlite3, and loaded by psql into a PostgreSQL server of the test's own, compared value by
// value and type by type with the dump's JSON of the same table; what an export leaves out (deleted
// records), keeps (other tables of an existing database) and refuses (an existing database
// without --replace, an output that is an input); a damaged table kept in no part; the SQL
// indexes made of the tables' indexes, and the keys named in a note.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/dbf_writer.h"
#include "tests/tools/dump_runner.h"
#include "tests/tools/fixture_files.h"
#include "tests/tools/json_lines.h"

namespace vx::dump_test {
namespace {

using Row = std::vector<std::pair<std::string, JsonValue>>;

// Every table of the fixtures, of the dialect families and of the code pages; the damaged ones
// have tests of their own.
std::vector<std::string> fixture_tables() {
  std::vector<std::string> tables;
  for (const std::string dir : {"", "families/", "codepages/"}) {
    std::vector<std::string> here;
    for (const auto& entry : std::filesystem::directory_iterator(fixture(dir))) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && name.size() > 4 && name.substr(name.size() - 4) == ".dbf")
        here.push_back(dir + name);
    }
    std::sort(here.begin(), here.end());
    tables.insert(tables.end(), here.begin(), here.end());
  }
  return tables;
}

std::string stem_of(const std::string& path) {
  std::string stem = path.substr(path.find_last_of('/') + 1);
  return stem.substr(0, stem.find('.'));
}

std::vector<Row> json_rows(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"--format", "json"};
  all.insert(all.end(), args.begin(), args.end());
  const DumpRun run = run_dump(all);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<Row> rows;
  for (const std::string& line : lines_of(run.out)) {
    JsonReader reader(line);
    std::optional<Row> row = reader.object();
    EXPECT_TRUE(row.has_value()) << line;
    if (row) rows.push_back(std::move(*row));
  }
  return rows;
}

std::string base64(const std::string& bytes) {
  static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
    out += digits[group >> 18 & 63];
    out += digits[group >> 12 & 63];
    out += i + 1 < bytes.size() ? digits[group >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? digits[group & 63] : '=';
  }
  return out;
}

bool same_number(const std::string& a, double b) {
  const double x = std::strtod(a.c_str(), nullptr);
  return x == b || std::fabs(x - b) <= 1e-15 * std::fabs(x);
}

// The JSON name of a column: the deletion flag is "deleted" there.
std::string json_name(const std::string& column) { return column == "_deleted" ? "deleted" : column; }

// ---- SQLite

class Database {
 public:
  explicit Database(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) ADD_FAILURE() << path;
  }
  ~Database() { sqlite3_close(db_); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // The first column of every row the query gives, as text.
  std::vector<std::string> column(const std::string& query) const {
    std::vector<std::string> values;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, query.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << query << ": " << sqlite3_errmsg(db_);
      return values;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
      values.emplace_back(text ? text : "NULL");
    }
    sqlite3_finalize(statement);
    return values;
  }

  // Compares every row of the table, in rowid order, with the JSON rows.
  void expect_rows(const std::string& table, const std::vector<Row>& expected) const {
    sqlite3_stmt* statement = nullptr;
    const std::string query = "SELECT * FROM \"" + table + "\" ORDER BY rowid";
    ASSERT_EQ(sqlite3_prepare_v2(db_, query.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    size_t n = 0;
    for (; sqlite3_step(statement) == SQLITE_ROW; ++n) {
      if (n >= expected.size()) break;
      std::map<std::string, JsonValue> json(expected[n].begin(), expected[n].end());
      ASSERT_EQ(static_cast<size_t>(sqlite3_column_count(statement)), json.size()) << table << " row " << n;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const std::string name = sqlite3_column_name(statement, c);
        const char* declared = sqlite3_column_decltype(statement, c);
        SCOPED_TRACE(table + " row " + std::to_string(n + 1) + " column " + name + " " + (declared ? declared : ""));
        ASSERT_EQ(json.count(json_name(name)), 1u);
        expect_value(json[json_name(name)], statement, c, declared ? declared : "");
      }
    }
    EXPECT_EQ(n, expected.size()) << table;
    sqlite3_finalize(statement);
  }

 private:
  static void expect_value(const JsonValue& json, sqlite3_stmt* statement, int c, const std::string& declared) {
    const int type = sqlite3_column_type(statement, c);
    switch (json.kind) {
      case JsonValue::kNull:
        EXPECT_EQ(type, SQLITE_NULL);
        break;
      case JsonValue::kBool:
        EXPECT_EQ(declared, "BOOLEAN");
        EXPECT_EQ(type, SQLITE_INTEGER);
        EXPECT_EQ(sqlite3_column_int(statement, c), json.text == "true" ? 1 : 0);
        break;
      case JsonValue::kNumber:
        EXPECT_TRUE(declared == "INTEGER" || declared == "REAL" || declared.rfind("NUMERIC(", 0) == 0);
        ASSERT_TRUE(type == SQLITE_INTEGER || type == SQLITE_FLOAT) << json.text;
        if (type == SQLITE_INTEGER && json.text.find_first_of(".eE") == std::string::npos)
          EXPECT_EQ(std::to_string(sqlite3_column_int64(statement, c)), canonical_decimal(json.text));
        else
          EXPECT_TRUE(same_number(json.text, sqlite3_column_double(statement, c)))
              << json.text << " " << sqlite3_column_double(statement, c);
        break;
      case JsonValue::kString:
        if (declared == "BLOB") {
          ASSERT_EQ(type, SQLITE_BLOB);
          const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, c));
          EXPECT_EQ(base64(std::string(bytes ? bytes : "", sqlite3_column_bytes(statement, c))), json.text);
        } else {
          // Text, an ISO date or datetime, or a value that is none of its type, kept as its
          // text; one that reads as a number the column's affinity makes that number.
          if (type != SQLITE_TEXT) {
            EXPECT_NE(declared, "TEXT");
          }
          ASSERT_NE(type, SQLITE_NULL);
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
          EXPECT_EQ(std::string(text, sqlite3_column_bytes(statement, c)), json.text);
        }
        break;
    }
  }

  sqlite3* db_ = nullptr;
};

DumpRun export_sqlite(const std::string& db, const std::vector<std::string>& args) {
  std::vector<std::string> all = {"--format", "sqlite", "--output", db};
  all.insert(all.end(), args.begin(), args.end());
  return run_dump(all);
}

TEST(SqliteExportTest, EveryFixtureReadsBackAsTheDumpsJson) {
  ScratchDir dir("sqlite-every");
  for (const std::string& table : fixture_tables()) {
    SCOPED_TRACE(table);
    const std::string db = dir.write(stem_of(table) + ".db", "");
    std::filesystem::remove(db);
    const DumpRun run = export_sqlite(db, {"--deleted", table});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    Database(db).expect_rows(stem_of(table), json_rows({"--deleted", table}));
  }
}

// The order and the choice asked for apply as in every dump.
TEST(SqliteExportTest, TheOrderAndTheChoiceAskedForApply) {
  const std::vector<std::vector<std::string>> cases = {
      {"-i", "tlast.ntx", "test.dbf"},
      {"--no-group", "-w", "CITY = Jena", "big.dbf"},
      {"-i", "bname.ntx", "-k", "S", "-n", "40", "-f", "NAME,AMOUNT", "big.dbf"},
      {"-i", "tage.ntx", "--reverse", "test.dbf"},
  };
  ScratchDir dir("sqlite-order");
  for (const std::vector<std::string>& args : cases) {
    const std::string db = dir.write("order.db", "");
    std::filesystem::remove(db);
    SCOPED_TRACE(args[1]);
    const DumpRun run = export_sqlite(db, args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> with_deleted = args;
    with_deleted.insert(with_deleted.begin(), "--deleted");
    std::vector<Row> rows = json_rows(args);
    // Without --deleted, no deleted record is written (nor its flag).
    std::vector<Row> kept;
    for (const Row& row : json_rows(with_deleted)) {
      if (row.front().second.text == "true") continue;
      kept.push_back(Row(row.begin() + 1, row.end()));
    }
    ASSERT_LT(kept.size(), rows.size() + 1);
    Database(db).expect_rows(stem_of(args.back()), kept);
  }
}

TEST(SqliteExportTest, DeletedRecordsAreLeftOutUnlessAskedFor) {
  ScratchDir dir("sqlite-deleted");
  const std::string without = dir.write("without.db", "");
  const std::string with = dir.write("with.db", "");
  std::filesystem::remove(without);
  std::filesystem::remove(with);
  ASSERT_EQ(export_sqlite(without, {"big.dbf"}).exit_code, 0);
  ASSERT_EQ(export_sqlite(with, {"--deleted", "big.dbf"}).exit_code, 0);
  const DbfBytes dbf = read_dbf(fixture("big.dbf"));
  int deleted = 0;
  for (int32_t n = 1; n <= dbf.record_count; ++n) deleted += dbf.record(n)[0] == '*';
  ASSERT_GT(deleted, 0);
  EXPECT_EQ(Database(without).column("SELECT count(*) FROM big"),
            std::vector<std::string>{std::to_string(dbf.record_count - deleted)});
  EXPECT_EQ(Database(with).column("SELECT count(*) FROM big WHERE _deleted"),
            std::vector<std::string>{std::to_string(deleted)});
}

// A table whose values are not all of their types: a date that is no day, a fraction in an
// integer field, more decimals than the field's, a logical of another letter; and text that
// COPY must escape.
std::string odd_values_table() {
  const std::vector<test::DbfField> fields = {
      {"DUE", 'D', 8, 0}, {"QTY", 'N', 5, 0}, {"PRICE", 'N', 6, 2}, {"OK", 'L', 1, 0}, {"NAME", 'C', 12, 0}};
  return test::dbf_image(fields, {{{"20211345", "1.5", "12.345", "X", "a\tb\\c"}},
                                  {{"20210304", "12", "12.34", "T", "plain"}}});
}

TEST(SqliteExportTest, AValueThatIsNoneOfItsTypeKeepsItsStoredText) {
  // The date that is no day reads as a number: the DATE column's numeric affinity keeps it as one.
  ScratchDir dir("sqlite-odd");
  const std::string table = dir.write("odd.dbf", odd_values_table());
  const std::string db = dir.write("odd.db", "");
  std::filesystem::remove(db);
  ASSERT_EQ(export_sqlite(db, {table}).exit_code, 0);
  Database(db).expect_rows("odd", json_rows({table}));
  EXPECT_EQ(Database(db).column("SELECT typeof(DUE) || ' ' || typeof(QTY) || ' ' || typeof(OK) FROM odd"),
            (std::vector<std::string>{"integer real text", "text integer integer"}));
}

TEST(SqliteExportTest, SeveralTablesGoIntoOneDatabaseUnderNamesOfTheirOwn) {
  ScratchDir dir("sqlite-several");
  const std::string copy = dir.copy_fixture("test.dbf");
  const std::string db = dir.write("all.db", "");
  std::filesystem::remove(db);
  const DumpRun run = export_sqlite(db, {"--no-group", "test.dbf", "big.dbf", copy, "families/dbf_vfp.dbf"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(Database(db).column("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
            (std::vector<std::string>{"big", "dbf_vfp", "test", "test_2"}));
  Database(db).expect_rows("test_2", json_rows({"--no-group", "test.dbf"}));
}

TEST(SqliteExportTest, AnExistingDatabaseIsWrittenOnlyWithReplaceWhichKeepsItsOtherTables) {
  ScratchDir dir("sqlite-replace");
  const std::string db = dir.write("old.db", "");
  std::filesystem::remove(db);
  ASSERT_EQ(export_sqlite(db, {"--no-group", "-n", "3", "test.dbf"}).exit_code, 0);
  ASSERT_EQ(export_sqlite(db, {"--replace", "families/dbf_db3.dbf"}).exit_code, 0);

  const DumpRun refused = export_sqlite(db, {"--no-group", "test.dbf"});
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_NE(refused.err.find("--replace"), std::string::npos) << refused.err;
  EXPECT_EQ(Database(db).column("SELECT count(*) FROM test"), std::vector<std::string>{"3"});

  ASSERT_EQ(export_sqlite(db, {"--replace", "--no-group", "test.dbf"}).exit_code, 0);
  Database(db).expect_rows("test", json_rows({"--no-group", "test.dbf"}));
  Database(db).expect_rows("dbf_db3", json_rows({"families/dbf_db3.dbf"}));

  const std::string not_a_database = dir.write("notes.txt", "just some text, no database at all\n");
  const DumpRun no_db = export_sqlite(not_a_database, {"--replace", "test.dbf"});
  EXPECT_EQ(no_db.exit_code, 1);
  EXPECT_EQ(read_whole_file(not_a_database), "just some text, no database at all\n");
}

TEST(SqliteExportTest, AnOutputThatIsAnInputIsNotWrittenOver) {
  ScratchDir dir("sqlite-input");
  const std::string table = dir.copy_fixture("big.dbf");
  const std::string memo = dir.copy_fixture("big.dbt");
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {table, {"test.dbf", table}},  // the second of two tables
      {memo, {table}},               // the memo file beside a table
      {fixture("tlast.ntx"), {"-i", "tlast.ntx", "test.dbf"}},
  };
  for (const auto& [output, tables] : cases) {
    const std::string before = read_whole_file(output);
    for (const std::string format : {"sqlite", "postgres"}) {
      SCOPED_TRACE(format + " " + output);
      std::vector<std::string> args = {"--format", format, "--replace", "--output", output};
      args.insert(args.end(), tables.begin(), tables.end());
      const DumpRun run = run_dump(args);
      EXPECT_EQ(run.exit_code, 2);
      EXPECT_NE(run.err.find("not written over"), std::string::npos) << run.err;
      EXPECT_EQ(read_whole_file(output), before);
    }
  }
}

// A damaged table stops the export with the engine's message; no part of it stays, and a table
// of the same name it was to replace is as it was.
TEST(SqliteExportTest, ADamagedTableLeavesNoPartOfItBehind) {
  const std::vector<std::string> damaged = {"families/damaged/vfp_cut_memo.dbf",
                                            "families/damaged/db7_memo_past_end.dbf",
                                            "families/damaged/unknown_type.dbf"};
  ScratchDir dir("sqlite-damaged");
  for (const std::string& table : damaged) {
    SCOPED_TRACE(table);
    const std::string fresh = dir.write("fresh.db", "");
    std::filesystem::remove(fresh);
    const DumpRun run = export_sqlite(fresh, {table});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_FALSE(run.err.empty());
    EXPECT_FALSE(std::filesystem::exists(fresh));  // a new file that kept no table is removed

    const std::string kept = dir.write("kept.db", "");
    std::filesystem::remove(kept);
    ASSERT_EQ(export_sqlite(kept, {"test.dbf"}).exit_code, 0);
    const DumpRun over = export_sqlite(kept, {"--replace", "test.dbf", table});
    EXPECT_EQ(over.exit_code, 1);
    const std::vector<std::string> tables =
        Database(kept).column("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    EXPECT_EQ(tables, std::vector<std::string>{"test"});
    Database(kept).expect_rows("test", json_rows({"test.dbf"}));
  }
}

TEST(SqliteExportTest, IndexesBecomeSqlIndexesWhereTheirKeysAreFields) {
  struct IndexCase {
    std::vector<std::string> args;
    std::vector<std::string> sql;  // the CREATE INDEX statements, by name
    std::string note;              // a key named as not translated
  };
  const std::vector<IndexCase> cases = {
      {{"test.dbf"},  // the group file's indexes
       {"CREATE INDEX \"test_tage\" ON \"test\" (\"AGE\")", "CREATE INDEX \"test_tlast\" ON \"test\" (\"LAST\")"},
       ""},
      {{"--no-group", "-i", "tname.ntx", "-i", "thired.ntx", "test.dbf"},
       {"CREATE INDEX \"test_thired\" ON \"test\" (\"HIREDATE\")",
        "CREATE INDEX \"test_tname\" ON \"test\" (upper(\"LAST\" || \"FIRST\"))"},
       ""},
      {{"--no-group", "-i", "tstate.ntx", "test.dbf"}, {}, "STATE+DTOS(HIREDATE)"},
      {{"--no-group", "-i", "bcity.ntx", "-i", "bname.ntx", "big.dbf"},
       {"CREATE INDEX \"big_bname\" ON \"big\" (\"NAME\")"},
       "UPPER(CITY)+STR(ID,6)"},
  };
  ScratchDir dir("sqlite-indexes");
  for (const IndexCase& c : cases) {
    SCOPED_TRACE(c.args.back() + " " + c.args.front());
    const std::string db = dir.write("indexed.db", "");
    std::filesystem::remove(db);
    const DumpRun run = export_sqlite(db, c.args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(Database(db).column("SELECT sql FROM sqlite_master WHERE type = 'index' ORDER BY name"), c.sql);
    if (c.note.empty())
      EXPECT_EQ(run.err, "");
    else
      EXPECT_NE(run.err.find(c.note), std::string::npos) << run.err;
  }
}

TEST(SqlExportTest, OptionsThatDoNotGoTogetherAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {"--format", "sqlite", "test.dbf"},
      {"--format", "sqlite", "--output", "x.db", "--schema", "s", "test.dbf"},
      {"--format", "postgres", "-i", "tlast.ntx", "test.dbf", "big.dbf"},
      {"--format", "postgres", "--structure", "test.dbf"},
      {"--format", "postgres", "--no-memo", "test.dbf"},
      {"--format", "csv", "--output", "x.csv", "test.dbf"},
  };
  for (const std::vector<std::string>& args : cases) {
    const DumpRun run = run_dump(args);
    EXPECT_EQ(run.exit_code, 2) << args[1] << " " << args[2];
    EXPECT_EQ(run.out, "");
  }
}

// ---- PostgreSQL

struct CommandRun {
  int exit_code = -1;
  std::string out;
};

std::string shell_quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

CommandRun run_command(const std::string& command) {
  CommandRun run;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = ::pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A PostgreSQL server of the test's own: a data directory and a Unix socket in a temporary
// directory, no TCP port; run as nobody when the test runs as root (the server refuses root).
class PrivateServer {
 public:
  PrivateServer() {
    std::string bin;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ignored_))
      if (std::filesystem::exists(entry.path() / "bin/initdb")) bin = (entry.path() / "bin/").string();
    if (bin.empty()) {
      why_not_ = "PostgreSQL is not installed (scripts/deps.sh installs it)";
      return;
    }
    char dir_template[] = "/tmp/vantorix-pg-XXXXXX";
    if (::mkdtemp(dir_template) == nullptr) {
      why_not_ = "no temporary directory";
      return;
    }
    dir_ = dir_template;
    if (::geteuid() == 0) {
      const passwd* nobody = ::getpwnam("nobody");
      if (nobody == nullptr || ::chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
        why_not_ = "no user nobody to run the server as";
        return;
      }
      as_user_ = "runuser -u nobody -- ";
    }
    pg_ctl_ = as_user_ + bin + "pg_ctl -D " + shell_quoted(dir_ + "/data");
    const CommandRun init = run_command(as_user_ + bin + "initdb -D " + shell_quoted(dir_ + "/data") +
                                        " -U postgres -A trust -E UTF8 --locale=C --no-sync");
    if (init.exit_code != 0) {
      why_not_ = "initdb failed: " + init.out;
      return;
    }
    const CommandRun start = run_command(pg_ctl_ + " -w -l " + shell_quoted(dir_ + "/log") + " -o " +
                                         shell_quoted("-k " + dir_ + " -c listen_addresses='' -F") + " start");
    if (start.exit_code != 0) {
      why_not_ = "the server did not start: " + start.out + read_whole_file(dir_ + "/log");
      return;
    }
    started_ = true;
  }
  ~PrivateServer() {
    if (started_) run_command(pg_ctl_ + " -w -m fast stop");
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored_);
  }
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;

  const std::string& why_not() const { return why_not_; }
  bool started() const { return started_; }

  CommandRun psql(const std::string& arguments) const {
    return run_command("psql -X -q -h " + shell_quoted(dir_) + " -U postgres -d postgres -v ON_ERROR_STOP=1 " +
                       arguments);
  }
  CommandRun load(const std::string& script) const { return psql("-f " + shell_quoted(script)); }
  // The rows of a query, one line each, unaligned.
  std::vector<std::string> rows(const std::string& query) const {
    const CommandRun run = psql("-At -c " + shell_quoted(query));
    EXPECT_EQ(run.exit_code, 0) << query << ": " << run.out;
    return lines_of(run.out);
  }

 private:
  std::string dir_;
  std::string as_user_;
  std::string pg_ctl_;
  std::string why_not_;
  bool started_ = false;
  std::error_code ignored_;
};

class PostgresExportTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { server_ = new PrivateServer; }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!server_->started()) GTEST_SKIP() << server_->why_not();
  }

  // Writes the script of the tables (the dump ending with exit_code) and loads it: psql's run.
  CommandRun export_and_load(const std::vector<std::string>& args, int exit_code = 0) {
    ScratchDir dir("pg-script");
    const std::string script = dir.write("load.sql", "");
    std::vector<std::string> all = {"--format", "postgres", "--output", script};
    all.insert(all.end(), args.begin(), args.end());
    const DumpRun run = run_dump(all);
    EXPECT_EQ(run.exit_code, exit_code) << run.err;
    return server_->load(script);
  }

  // Every row of the table, in the order loaded, against the JSON rows.
  void expect_rows(const std::string& schema, const std::string& table, const std::vector<Row>& expected) {
    std::map<std::string, std::string> types;
    for (const std::string& line :
         server_->rows("SELECT column_name || '|' || data_type FROM information_schema.columns WHERE table_schema = '" +
                       schema + "' AND table_name = '" + table + "'")) {
      const size_t bar = line.rfind('|');
      types[line.substr(0, bar)] = line.substr(bar + 1);
    }
    const std::vector<std::string> lines =
        server_->rows("SELECT row_to_json(t) FROM \"" + schema + "\".\"" + table + "\" t");
    ASSERT_EQ(lines.size(), expected.size()) << table;
    for (size_t n = 0; n < lines.size(); ++n) {
      JsonReader reader(lines[n]);
      std::optional<Row> row = reader.object();
      ASSERT_TRUE(row.has_value()) << lines[n];
      std::map<std::string, JsonValue> json(expected[n].begin(), expected[n].end());
      ASSERT_EQ(row->size(), json.size()) << lines[n];
      for (const auto& [name, value] : *row) {
        SCOPED_TRACE(table + " row " + std::to_string(n + 1) + " column " + name + " " + types[name]);
        ASSERT_EQ(json.count(json_name(name)), 1u);
        expect_value(json[json_name(name)], value, types[name]);
      }
    }
  }

  static void expect_value(const JsonValue& dumped, const JsonValue& loaded, const std::string& type) {
    const bool text = type == "text" || type == "character varying";
    if (dumped.kind == JsonValue::kString && !text && type != "bytea" && type != "date" &&
        type.rfind("timestamp", 0) != 0) {
      EXPECT_EQ(loaded.kind, JsonValue::kNull) << dumped.text;  // no value of its type: null
      return;
    }
    if (dumped.kind == JsonValue::kString && (type == "date" || type.rfind("timestamp", 0) == 0) &&
        loaded.kind == JsonValue::kNull)
      return;  // a date that is none, written as null (counted in the note)
    ASSERT_EQ(loaded.kind, dumped.kind) << dumped.text << " / " << loaded.text;
    if (dumped.kind == JsonValue::kNumber) {
      if (type == "double precision")
        EXPECT_TRUE(same_number(dumped.text, std::strtod(loaded.text.c_str(), nullptr)));
      else
        EXPECT_EQ(canonical_decimal(loaded.text), canonical_decimal(dumped.text));
    } else if (type == "bytea") {
      std::string bytes;
      for (size_t i = 2; i + 1 < loaded.text.size(); i += 2)
        bytes += static_cast<char>(std::stoi(loaded.text.substr(i, 2), nullptr, 16));
      EXPECT_EQ(base64(bytes), dumped.text);
    } else if (type.rfind("timestamp", 0) == 0) {
      // PostgreSQL leaves out the zeros that end the fraction of a second.
      std::string expected = dumped.text;
      if (expected.find('.') != std::string::npos) {
        while (expected.back() == '0') expected.pop_back();
        if (expected.back() == '.') expected.pop_back();
      }
      EXPECT_EQ(loaded.text, expected);
    } else {
      EXPECT_EQ(loaded.text, dumped.text);
    }
  }

  static PrivateServer* server_;
};

PrivateServer* PostgresExportTest::server_ = nullptr;

TEST_F(PostgresExportTest, EveryFixtureLoadsAsTheDumpsJson) {
  for (const std::string& table : fixture_tables()) {
    SCOPED_TRACE(table);
    const size_t slash = table.find('/');
    const std::string schema = "fx_" + (slash == std::string::npos ? std::string("top") : table.substr(0, slash));
    const CommandRun load = export_and_load({"--replace", "--deleted", "--schema", schema, table});
    ASSERT_EQ(load.exit_code, 0) << load.out;
    expect_rows(schema, stem_of(table), json_rows({"--deleted", table}));
  }
}

TEST_F(PostgresExportTest, CharacterFieldsAreVarcharOfTheirWidthWhenAsked) {
  ASSERT_EQ(export_and_load({"--replace", "--schema", "wide", "--pg-varchar", "-f", "FIRST,LAST,AGE", "test.dbf"})
                .exit_code,
            0);
  EXPECT_EQ(server_->rows("SELECT column_name || ' ' || data_type || ' ' || coalesce(character_maximum_length, 0) "
                          "FROM information_schema.columns WHERE table_schema = 'wide' ORDER BY ordinal_position"),
            (std::vector<std::string>{"FIRST character varying 20", "LAST character varying 20", "AGE integer 0"}));
  expect_rows("wide", "test", json_rows({"-f", "FIRST,LAST,AGE", "test.dbf"}));
  EXPECT_EQ(server_->rows("SELECT indexdef FROM pg_indexes WHERE schemaname = 'wide' ORDER BY indexname"),
            (std::vector<std::string>{"CREATE INDEX test_tage ON wide.test USING btree (\"AGE\")",
                                      "CREATE INDEX test_tlast ON wide.test USING btree (\"LAST\")"}));
}

TEST_F(PostgresExportTest, AValueItsColumnCannotHoldIsNullAndCountedInANote) {
  ScratchDir dir("pg-odd");
  const std::string table = dir.write("odd.dbf", odd_values_table());
  const std::string script = dir.write("odd.sql", "");
  const DumpRun run = run_dump({"--format", "postgres", "--replace", "--output", script, table});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (const std::string column : {"DUE", "QTY", "PRICE", "OK"})
    EXPECT_NE(run.err.find("odd." + column + ": 1 values"), std::string::npos) << column << ": " << run.err;
  EXPECT_EQ(run.err.find("odd.NAME"), std::string::npos) << run.err;
  const CommandRun load = server_->load(script);
  ASSERT_EQ(load.exit_code, 0) << load.out;
  EXPECT_EQ(server_->rows("SELECT concat_ws('|', \"DUE\", \"QTY\", \"PRICE\", \"OK\", \"NAME\") FROM odd"),
            (std::vector<std::string>{"a\tb\\c", "2021-03-04|12|12.34|t|plain"}));
}

TEST_F(PostgresExportTest, ADamagedTableIsRolledBackAndTheTablesBeforeItKept) {
  const CommandRun load = export_and_load({"--schema", "damaged", "test.dbf", "families/damaged/vfp_cut_memo.dbf"}, 1);
  EXPECT_EQ(load.exit_code, 0) << load.out;
  EXPECT_EQ(server_->rows("SELECT table_name FROM information_schema.tables WHERE table_schema = 'damaged'"),
            std::vector<std::string>{"test"});
}

}  // namespace
}  // namespace vx::dump_test
