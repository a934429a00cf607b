// One table's records written into one file, as the viewer's Export writes them: the records
// of an order (record numbers, an index file, or a list of record numbers such as an order
// sorted in memory gives) that a filter keeps (a field's condition or a dBase expression), the
// fields asked in the order asked, read in the code page asked, through the writers
// vantorix-dump writes with. The bytes are therefore the dump's for the same order, filter and
// fields (the dump's defaults: no record numbers, no deletion flags, memo texts, no formula
// guard; a database leaves the deleted records out).
//
// The export reads the table through engine objects of its own, so it may run on a thread of
// its own while the table stays open elsewhere. While it runs, the engine's messages on its
// thread are kept, not shown: a failure is told by why(), in words for a person.
//
// It writes the file named and nothing else; a file of that name is written over (SQLite: a
// database there gains the table). Whoever names the file keeps the rule that it is none the
// program reads, and removes what a failed or stopped export leaves (temporary_output.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/field_condition.h"
#include "engine/export/output_format.h"
#include "engine/export/sql_export.h"

namespace vx::dump {

// Which records, in which order.
struct ExportOrder {
  std::string index_file;  // an index's key order; empty: record order or the list
  bool listed = false;     // the records of `records`, in that order
  std::vector<uint32_t> records;
};

// Which records of the order are kept. Texts are in the table's code page.
struct ExportFilter {
  enum class Kind { none, field, expression };
  Kind kind = Kind::none;
  // A field's condition, as FieldCondition takes it.
  std::string field_name;
  CompareOp op = CompareOp::eq;
  std::string value;
  MatchStyle style = MatchStyle::partial;
  bool case_sensitive = false;
  // A logical dBase expression.
  std::string expression;
};

struct ExportRequest {
  std::string table;      // the table's file
  std::string code_page;  // the name of the code page its text is read in
  std::vector<std::string> fields;  // names as stored, in the order written; empty: every field
  OutputFormat format = OutputFormat::csv;  // csv, tsv, json, sqlite or postgres
  std::string output;                       // the file written
  std::string shown_output;  // its name in what is told (output may be a temporary file of it)
  ExportOrder order;
  ExportFilter filter;
  std::vector<IndexSource> sql_indexes;  // sqlite and postgres: the indexes made SQL indexes
};

class RecordExport {
 public:
  explicit RecordExport(ExportRequest request) : request_(std::move(request)) {}

  // Writes the file: true when every record kept is in it. False when it stopped: cancel
  // became true (cancelled() then), or a failure, which why() tells. `visited` counts the
  // records of the order looked at so far, of total().
  bool run(const std::atomic<bool>& cancel, std::atomic<int64_t>& visited);

  // The records of the order, known once run has opened the table.
  int64_t total() const { return total_.load(); }
  // The records in the file, and the deleted records a database leaves out.
  int64_t written() const { return written_; }
  int64_t deleted_left_out() const { return deleted_left_out_; }
  bool cancelled() const { return cancelled_; }
  // Why the export failed: the engine's messages, or what could not be written.
  const std::string& why() const { return why_; }
  // Notes on a file written: values the code page has no character for, values a SQL type
  // cannot hold; empty for none.
  const std::string& notes() const { return notes_; }

 private:
  class Walk;
  class Output;
  bool fail(const std::string& text);
  // The records of the walk that the filter keeps, through the output's writer: false when the
  // walk stopped short (cancelled, a memo outside its file, or an engine failure).
  bool write_records(Walk& walk, Output& output, const std::atomic<bool>& cancel, std::atomic<int64_t>& visited);

  const ExportRequest request_;
  std::atomic<int64_t> total_{0};
  int64_t written_ = 0;
  int64_t deleted_left_out_ = 0;
  bool cancelled_ = false;
  std::string why_;
  std::string notes_;
};

}  // namespace vx::dump
