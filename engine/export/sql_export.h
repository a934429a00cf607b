// Export into a database: tables go, typed, into one SQLite file or one script for psql. A
// table is written as a whole or not at all: its rows, then the SQL indexes its open indexes
// translate into, in one transaction.
//
// The walk of a table is its caller's (the order, the condition, the fields); what it hands the
// record writer goes into the database instead of a text. Values are
// those of the dump's JSON, in the columns sql_column_type gives: text in UTF-8 less its trailing
// blanks, numbers as the stored digits, dates and datetimes as ISO 8601, logicals as booleans,
// blobs as their bytes, every null the engine reads as SQL NULL.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/code_page.h"
#include "engine/data/sql_column_type.h"
#include "engine/export/output_buffer.h"
#include "engine/export/record_writer.h"

namespace vx::dump {

// An index of the table: its file's name and its key expression, as stored.
struct IndexSource {
  std::string name;
  std::string key;
};

// The columns of the table being written, shared by the writers of every thread.
struct SqlTable {
  std::string name;  // the SQL name, UTF-8
  std::vector<std::string> column_names;  // UTF-8, unique; the _deleted column last when asked
  std::vector<SqlColumnType> column_types;  // one per field column
  std::vector<FieldColumn> fields;          // the field columns, names as stored
  bool deleted_column = false;
  int64_t expected_records = 0;  // for the progress line
  // Added to by the writers, from any thread: the records handed over (written or left out),
  // and per field column the values its SQL type cannot hold, written as null (PostgreSQL).
  std::atomic<int64_t> records_seen{0};
  std::unique_ptr<std::atomic<int64_t>[]> unfit;
  std::unique_ptr<std::atomic<int32_t>[]> first_unfit_record;
};

// What a target needs to know of its output.
struct SqlTargetOptions {
  std::string output;   // the database, or the script (empty: standard output)
  bool replace = false;  // an existing database, and its tables of the names written
  std::string schema;    // PostgreSQL: the schema the tables go into
  bool pg_varchar = false;  // PostgreSQL: character fields as varchar(width)
  bool progress_line = false;  // a line on standard error (a terminal) tells each table's progress
  // Tells a failure or a note, one line, its names escaped: the dump writes it on standard
  // error after its own name, the viewer in a message.
  std::function<void(const std::string&)> tell;
};

// Where the tables go. One table at a time: begin_table, rows through the record writer it
// makes, end_table.
class SqlTarget {
 public:
  virtual ~SqlTarget();
  // Creates the table of these columns (its name chosen from the data file's): the table, for
  // the writers (ColumnSet::sql_table); none after telling why.
  SqlTable* begin_table(const std::string& data_file, const ColumnSet& columns, const CodePage& code_page,
                   int64_t expected_records);
  // The writer of the table's rows, on this thread; also the model of those on other threads.
  virtual std::unique_ptr<RecordWriter> make_row_writer(const ColumnSet& columns, const CodePage& code_page,
                                                        OutputBuffer& out) = 0;
  // Whether rows may be formatted on several threads.
  virtual bool formats_in_parallel() const = 0;
  // completed: every row was handed over. Commits the table with its indexes, or drops what
  // was written of it; false when the table is not kept. No table begun: true.
  bool end_table(bool completed, const std::vector<IndexSource>& indexes);
  // The output's buffer, for the script (PostgreSQL) or for nothing (SQLite).
  virtual OutputBuffer& out() = 0;
  // Ends the output: false after telling why.
  virtual bool finish() = 0;

 protected:
  explicit SqlTarget(SqlTargetOptions options);
  virtual bool create_table(const SqlTable& table) = 0;
  // Index statements: each a name and its SQL elements ("\"LAST\"", "upper(\"A\" || \"B\")").
  virtual bool commit_table(const SqlTable& table,
                            const std::vector<std::pair<std::string, std::vector<std::string>>>& indexes) = 0;
  virtual void abandon_table(const SqlTable& table) = 0;

  const SqlTargetOptions options_;
  std::unique_ptr<SqlTable> table_;
  std::vector<std::string> names_taken_;  // the tables of this run, and their indexes

 private:
  class Progress;
  std::unique_ptr<Progress> progress_;

 public:
  SqlTarget(const SqlTarget&) = delete;
  SqlTarget& operator=(const SqlTarget&) = delete;
};

// A name made valid for SQL: letters, digits and _ (others become _), lower case, starting with
// a letter or _, at most 63 bytes (PostgreSQL's limit), and none of `taken` (then _2, _3, ...).
std::string sql_name(std::string_view wanted, const std::vector<std::string>& taken);
// An identifier in double quotes, quotes doubled.
std::string quoted_identifier(std::string_view name);

// The SQL index elements of a key expression over the table's fields: a field, character
// fields joined by +, UPPER() of those ("\"LAST\", \"FIRST\"", "upper(\"LAST\" || \"FIRST\")");
// empty when the key is none of these or names a field the table's columns lack.
std::vector<std::string> index_elements(std::string_view key, const SqlTable& table);

}  // namespace vx::dump
