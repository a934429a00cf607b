// The four output formats of a dump: one writer per format, all fed the same way.
//
// A writer is given the columns once and then, per record, the value of each chosen field as
// the engine cuts it from the record (field_value.h: the stored bytes, in the table's code
// page; a null value is a view without data). What it writes is UTF-8:
//   csv   RFC 4180: a header line of names, values as stored less leading and trailing blanks,
//         quoted when they hold a comma, a quote or a line break; lines end with CR LF.
//   tsv   the same values, tab-separated, with tab, line breaks and backslash written as \t, \n,
//         \r and \\ (tsv has no quoting); lines end with LF.
//   json  one object per record (JSON Lines): numbers as numbers, dates as "YYYY-MM-DD",
//         logicals as true/false, blank values as null, text less its trailing blanks.
//   table aligned columns for people, values shown as the viewer's grid shows them.
// Null is an empty cell in csv and tsv, null in json, a blank cell in a table. The binary types
// are written by the engine's value texts: integers, doubles and currency (exact, four decimals)
// as decimal numbers, datetimes as ISO 8601 ("2021-03-04T13:45:30", milliseconds when stored),
// varbinary values and blobs as base64 in csv, tsv and json and as "<N bytes>" in a table.
// The extra columns (record number, deletion flag, key) come first, in that order.
// Memo fields: with memo texts on, a memo field's value is its memo's text, as stored (the
// blanks around it kept); a record without one (or a table whose memo file is missing) gives a
// view without data, written as null in json, as nothing in csv and tsv, and shown as "memo"
// in a table ("MEMO" for a text). Without memo texts, the stored block number is the value.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/code_page.h"
#include "engine/data/table_layout.h"
#include "engine/export/output_format.h"
#include "engine/export/output_buffer.h"

namespace vx {
class Field;
}

namespace vx::dump {

struct FieldColumn {
  std::string name;  // as stored (ASCII upper case in every real file)
  char type;         // the type letter, upper case
  int width;
  int decimals;
  FieldCodec codec = FieldCodec::text;
  bool binary_block = false;  // a memo or blob whose block number is 4 binary bytes
};

// The columns of the fields written, in their order, each name made unique as the keys of a
// JSON object and the columns of a header must be: a name met before gets "_2", "_3", ... (the
// first free one), an empty name becomes "FIELD_n" after the column's place (from 1).
std::vector<FieldColumn> field_columns(const std::vector<Field*>& fields);

struct SqlTable;

struct ColumnSet {
  bool record_number = false;
  bool deleted = false;
  bool key = false;
  int key_width = 0;         // the index's key size
  int32_t record_count = 0;  // sizes the record-number column of a table
  bool memo_texts = false;   // memo fields carry their texts (see above)
  // --csv-safe: in csv and tsv a text cell whose value begins with = + - @, a tab or a carriage
  // return (after the outer blanks are dropped) is written with a ' before it, as OWASP advises
  // against formula injection; a numeric field's number is no formula and stays as it is.
  bool formula_guard = false;
  std::vector<FieldColumn> fields;
  SqlTable* sql_table = nullptr;  // an export into a database: the table written (sql_export.h)
};

struct RecordView {
  int32_t record_number;
  bool deleted;
  std::string_view key;                      // the key bytes as the index stores them
  std::span<const std::string_view> fields;  // values, one per field column (null: no data)
};

class RecordWriter {
 public:
  virtual ~RecordWriter() = default;
  virtual void write_header() = 0;
  virtual void write_record(const RecordView& record) = 0;
  // Writes out what the writer still holds; once, after the last record.
  virtual void finish() {}
  // The values written so far that held a byte the code page has no character for.
  virtual int64_t values_with_undefined_bytes() const { return values_with_undefined_bytes_; }

 protected:
  RecordWriter(const ColumnSet& columns, const CodePage& code_page, OutputBuffer& out)
      : columns_(columns), code_page_(code_page), out_(out) {}

  const ColumnSet& columns_;
  const CodePage& code_page_;
  OutputBuffer& out_;
  std::string scratch_;  // one value in UTF-8, reused
  int64_t values_with_undefined_bytes_ = 0;
};

std::unique_ptr<RecordWriter> make_record_writer(OutputFormat format, const ColumnSet& columns,
                                                 const CodePage& code_page, OutputBuffer& out);

// Rewrites the value that starts at `start` of text: quoted as RFC 4180 quotes a csv value, or
// with tab, line breaks and backslash escaped as tsv writes them.
void quote_csv(std::string& text, size_t start);
void escape_tsv(std::string& text, size_t start);

}  // namespace vx::dump
