/*
 * Opens or creates a SQLite file and fills its tables through one connection and one prepared
 * INSERT at a time. create_table begins a transaction and prepares the statement, the row writer
 * turns each record into bound parameters and has the target step it, and commit_table or
 * abandon_table finalizes the statement and ends the transaction. A failed step sets a flag that
 * the row writer sees through insert(), so later rows are only counted and commit_table rolls
 * back. finish closes the connection and so comes after the last table has ended.
 */
#include "engine/export/sqlite_writer.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/data/sql_value.h"
#include "engine/export/engine_text.h"

namespace vx::dump {

namespace {

class SqliteTarget;

// Binds each row's values to the table's INSERT and runs it; after a failure it only counts.
class SqliteRowWriter final : public RecordWriter {
 public:
  SqliteRowWriter(SqliteTarget& target, const ColumnSet& columns, const CodePage& code_page, OutputBuffer& out)
      : RecordWriter(columns, code_page, out), target_(target), table_(*columns.sql_table),
        values_(columns.fields.size()) {}

  void write_header() override {}
  void write_record(const RecordView& record) override;

 private:
  SqliteTarget& target_;
  SqlTable& table_;
  std::vector<std::string> values_;  // bound as they stand until the row is written
};

class SqliteTarget final : public SqlTarget {
 public:
  SqliteTarget(const SqlTargetOptions& options, sqlite3* db, bool created)
      : SqlTarget(options), db_(db), created_(created), out_(OutputBuffer::in_memory) {}
  // The statement goes before the connection, because sqlite3_close refuses while a statement is
  // unfinalized. Both calls accept null, so a table already ended or a finish already run needs no
  // special case.
  ~SqliteTarget() override {
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
  }

  std::unique_ptr<RecordWriter> make_row_writer(const ColumnSet& columns, const CodePage& code_page,
                                                OutputBuffer& out) override {
    return std::make_unique<SqliteRowWriter>(*this, columns, code_page, out);
  }
  // Rows share the single insert_ statement, on a connection opened without SQLite's own mutex, so
  // they must come from one thread at a time.
  bool formats_in_parallel() const override { return false; }
  OutputBuffer& out() override { return out_; }

  bool finish() override {
    const int closed = sqlite3_close(db_);
    // Null keeps the destructor from closing the connection a second time.
    db_ = nullptr;
    if (closed != SQLITE_OK) return fail("cannot close the database");
    // tables_kept_ rises only after a successful COMMIT, so a new file whose tables all failed is
    // removed, while a file that existed before stays even when no table was kept.
    if (created_ && tables_kept_ == 0) ::unlink(options_.output.c_str());
    return true;
  }

  sqlite3_stmt* insert() const { return failed_ ? nullptr : insert_; }
  // Runs the bound row; false after saying why (the table is then not kept).
  bool step_insert() {
    if (sqlite3_step(insert_) != SQLITE_DONE) {
      fail("cannot insert a row");
      failed_ = true;
      return false;
    }
    // A reset keeps the old bindings, whose pointers may no longer hold; the next row binds its
    // parameters anew before it steps.
    sqlite3_reset(insert_);
    return true;
  }

 private:
  bool create_table(const SqlTable& table) override {
    // A failure counts for one table only; the next one starts afresh.
    failed_ = false;
    const std::string name = quoted_identifier(table.name);
    if (!run("BEGIN IMMEDIATE")) return false;
    std::string create = "CREATE TABLE " + name + " (";
    std::string insert = "INSERT INTO " + name + " VALUES (";
    // One INTEGER field A and a _deleted column give ("A" INTEGER, "_deleted" BOOLEAN) and VALUES
    // (?, ?): the name past the end of column_types is the deletion flag's.
    for (size_t i = 0; i < table.column_names.size(); ++i) {
      create.append(i > 0 ? ", " : "").append(quoted_identifier(table.column_names[i])).append(" ");
      create.append(i < table.column_types.size() ? sqlite_type_name(table.column_types[i]) : "BOOLEAN");
      insert.append(i > 0 ? ", ?" : "?");
    }
    create.append(")");
    insert.append(")");
    // The DROP runs inside the transaction, so the ROLLBACK below brings the old table back. The
    // INSERT is prepared last because it compiles only against a table that exists.
    const bool created = (!options_.replace || run("DROP TABLE IF EXISTS " + name)) && run(create) &&
                         prepare(insert);
    if (!created) run("ROLLBACK");
    return created;
  }

  bool commit_table(const SqlTable& table,
                    const std::vector<std::pair<std::string, std::vector<std::string>>>& indexes) override {
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    if (failed_) {
      run("ROLLBACK");
      return false;
    }
    for (const auto& [index, elements] : indexes) {
      std::string statement = "CREATE INDEX " + quoted_identifier(index) + " ON " + quoted_identifier(table.name) + " (";
      // The elements are SQL already, quoted where needed, such as upper("A" || "B"); quoting them
      // again would turn an expression into a column name.
      for (size_t i = 0; i < elements.size(); ++i) statement.append(i > 0 ? ", " : "").append(elements[i]);
      statement.append(")");
      if (!run(statement)) {
        run("ROLLBACK");
        return false;
      }
    }
    if (!run("COMMIT")) {
      // A COMMIT that fails because the database is busy leaves the transaction open, and the next
      // table's BEGIN would then fail.
      run("ROLLBACK");
      return false;
    }
    ++tables_kept_;
    return true;
  }

  void abandon_table(const SqlTable&) override {
    sqlite3_finalize(insert_);
    insert_ = nullptr;
    run("ROLLBACK");
  }

  bool run(const std::string& statement) {
    char* message = nullptr;
    if (sqlite3_exec(db_, statement.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return true;
    // fail reads the error text from the connection, so this allocated copy is just released.
    sqlite3_free(message);
    return fail("cannot run " + statement);
  }

  bool prepare(const std::string& statement) {
    if (sqlite3_prepare_v2(db_, statement.c_str(), -1, &insert_, nullptr) == SQLITE_OK) return true;
    return fail("cannot prepare " + statement);
  }

  bool fail(const std::string& what) {
    options_.tell(escape_controls(options_.output + ": " + what + ": " + (db_ ? sqlite3_errmsg(db_) : "closed"), true));
    return false;
  }

  sqlite3* db_;
  bool created_;
  OutputBuffer out_;
  sqlite3_stmt* insert_ = nullptr;
  bool failed_ = false;
  int tables_kept_ = 0;
};

void SqliteRowWriter::write_record(const RecordView& record) {
  // Counted before either early return, so deleted records left out and rows after a failure still
  // move the count.
  table_.records_seen.fetch_add(1, std::memory_order_relaxed);
  if (record.deleted && !table_.deleted_column) return;
  sqlite3_stmt* insert = target_.insert();
  if (insert == nullptr) return;  // the table failed: it is not kept
  // SQLite numbers parameters from 1, so field i binds to parameter i + 1.
  int column = 1;
  for (size_t i = 0; i < record.fields.size(); ++i, ++column) {
    bool undefined = false;
    // Each column has its own string, since SQLITE_STATIC makes SQLite keep the pointer without
    // copying: the bytes must stay untouched until step_insert has run.
    std::string& value = values_[i];
    const SqlValueForm form = sql_value(columns_.fields[i].codec, record.fields[i], code_page_, value, undefined);
    if (undefined) ++values_with_undefined_bytes_;
    const int size = static_cast<int>(value.size());
    switch (form) {
      case SqlValueForm::null:
        sqlite3_bind_null(insert, column);
        break;
      case SqlValueForm::yes:
      case SqlValueForm::no:
        sqlite3_bind_int(insert, column, form == SqlValueForm::yes ? 1 : 0);
        break;
      case SqlValueForm::bytes:
        sqlite3_bind_blob(insert, column, value.data(), size, SQLITE_STATIC);
        break;
      default:  // the column's affinity makes a number of a number's digits
        sqlite3_bind_text(insert, column, value.data(), size, SQLITE_STATIC);
    }
  }
  // After the loop, column is one past the fields: with three fields the flag is parameter 4.
  if (table_.deleted_column) sqlite3_bind_int(insert, column, record.deleted ? 1 : 0);
  target_.step_insert();
}

}  // namespace

std::unique_ptr<SqlTarget> open_sqlite_target(const SqlTargetOptions& options) {
  const std::string shown = escape_controls(options.output, true);
  struct stat existing {};
  // Asked before the open, which creates a missing file; afterwards a new file could not be told
  // from an old one.
  const bool exists = ::stat(options.output.c_str(), &existing) == 0;
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(options.output.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    std::string why = "cannot open ";
    why.append(shown).append(": ").append(db ? sqlite3_errmsg(db) : "no memory");
    options.tell(why);
    // A failed open can still hand back a connection that must be closed, but only after its error
    // text has been read.
    sqlite3_close(db);
    if (!exists) ::unlink(options.output.c_str());
    return nullptr;
  }
  // An existing file must be a database already: reading its schema tells.
  if (exists && sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::string why = shown;
    why.append(": ").append(sqlite3_errmsg(db));
    options.tell(why);
    sqlite3_close(db);
    return nullptr;
  }
  // A database this run makes has nothing in it to lose: it is not synced to the disk on each
  // commit (a run cut short by the system, not the program, is run again). An existing one is
  // written as SQLite always writes.
  if (!exists) sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  // The target now owns the connection and closes it.
  return std::make_unique<SqliteTarget>(options, db, !exists);
}

}  // namespace vx::dump
