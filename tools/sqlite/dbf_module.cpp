#include "tools/sqlite/dbf_module.h"

#include <sqlite3ext.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/blanks.h"
#include "engine/base/code_page.h"
#include "engine/base/db_context.h"
#include "engine/base/error.h"
#include "engine/data/field_value.h"
#include "engine/data/indexed_data_file.h"
#include "engine/data/memo_file.h"
#include "engine/data/sql_column_type.h"
#include "engine/data/sql_value.h"
#include "engine/data/table_code_page.h"
#include "engine/index/index.h"
#include "tools/sqlite/key_range.h"

SQLITE_EXTENSION_INIT1

namespace vx::sqlite {

namespace {

// ---- the engine's messages -------------------------------------------------------------------

// While it lives, the engine's messages on this thread are kept, to become SQLite's error text,
// instead of going to standard error.
class EngineMessages final : public ScopedMessagePresenter {
 public:
  bool show_message(std::string_view text, bool) override {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    if (!last_.empty()) last_.append("; ");
    last_.append(text);
    return true;
  }
  const std::string& text() const { return last_; }

 private:
  std::string last_;
};

void set_error(sqlite3_vtab* vtab, const std::string& text) {
  sqlite3_free(vtab->zErrMsg);
  vtab->zErrMsg = sqlite3_mprintf("%s", text.c_str());
}

// ---- what a table is made of ----------------------------------------------------------------

struct TableSpec {
  std::string data_file;
  std::vector<std::string> index_files;
  std::string code_page;  // as given; empty: found for the table
  bool deleted = false;   // deleted records too
  bool group = true;      // the indexes the group file names
};

// An argument as CREATE VIRTUAL TABLE passes it: its text, quotes included.
std::string unquoted(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.size() >= 2 && (text.front() == '\'' || text.front() == '"') && text.back() == text.front()) {
    const char quote = text.front();
    std::string out;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
      out.push_back(text[i]);
      if (text[i] == quote && i + 2 < text.size() && text[i + 1] == quote) ++i;
    }
    return out;
  }
  return std::string(text);
}

bool parse_spec(int argc, const char* const* argv, TableSpec& spec, std::string& error) {
  for (int i = 3; i < argc; ++i) {
    std::string_view arg = argv[i];
    const size_t equals = arg.find('=');
    const bool quoted = !arg.empty() && (arg.front() == '\'' || arg.front() == '"');
    if (equals == std::string_view::npos || quoted) {
      if (!spec.data_file.empty()) {
        error = "dbf: one table only, not also " + std::string(arg);
        return false;
      }
      spec.data_file = unquoted(arg);
      continue;
    }
    std::string key = unquoted(arg.substr(0, equals));
    for (char& c : key) c = ascii_lower(c);
    const std::string value = unquoted(arg.substr(equals + 1));
    if (key == "index") {
      spec.index_files.push_back(value);
    } else if (key == "codepage") {
      spec.code_page = value;
    } else if (key == "deleted" || key == "group") {
      if (value != "0" && value != "1") {
        error = "dbf: " + key + " takes 0 or 1, not " + value;
        return false;
      }
      (key == "deleted" ? spec.deleted : spec.group) = value == "1";
    } else {
      error = "dbf: unknown option " + key + " (index, codepage, deleted or group)";
      return false;
    }
  }
  if (spec.data_file.empty()) {
    error = "dbf: no table named: USING dbf('FILE.dbf')";
    return false;
  }
  return true;
}

// One reader's open files, on a context of their own: every cursor reads with its own, so that
// two cursors over one table (a join of a table with itself) never move each other's records.
struct TableFiles {
  TableFiles() {
    context.lock_before_read = 0;
    context.err_on_go_past_end = 1;
  }

  // 0, or the engine's message in error.
  bool open(const TableSpec& spec, std::string& error) {
    EngineMessages messages;
    context.auto_open_index = spec.group ? 1 : 0;
    bool opened = data.open(spec.data_file.c_str()) == 0 && context.error_code == 0;
    for (size_t i = 0; opened && i < spec.index_files.size(); ++i) {
      auto index = std::make_unique<Index>(data);
      opened = index->open(spec.index_files[i].c_str()) == 0 && context.error_code == 0;
      own_indexes.push_back(std::move(index));
    }
    if (opened) opened = memo.open_for(data) >= 0 && context.error_code == 0;
    if (!opened) {
      error = messages.text().empty() ? "dbf: cannot open " + spec.data_file : messages.text();
      return false;
    }
    for (DataIndex* index = data.indexes.first(); index != nullptr; index = data.indexes.next(index))
      indexes.push_back(dynamic_cast<Tag*>(index));
    return true;
  }
  bool failed() const { return context.error_code != 0; }

  DbContext context;
  IndexedDataFile data{&context};
  std::vector<std::unique_ptr<Index>> own_indexes;  // closed before the data file
  MemoFile memo{&context};
  std::vector<Tag*> indexes;  // every open index, in the order of opening
};

// ---- values ------------------------------------------------------------------------------------

// A decimal number's text as SQLite's numeric affinity would store it: an integer when it is a
// whole number (8657.00 too), a real when its digits survive a double, else the text itself.
void result_decimal_text(sqlite3_context* out, std::string_view text) {
  const std::string number(without_blanks(text));
  if (number.empty()) {
    sqlite3_result_null(out);
    return;
  }
  char* end = nullptr;
  errno = 0;
  if (number.find_first_of(".eE") == std::string::npos) {
    const long long integer = std::strtoll(number.c_str(), &end, 10);
    if (*end == '\0' && errno == 0) {
      sqlite3_result_int64(out, integer);
      return;
    }
  }
  const double real = std::strtod(number.c_str(), &end);
  if (*end != '\0' || !std::isfinite(real)) {
    sqlite3_result_null(out);  // no number: asterisks of an overflow
    return;
  }
  int digits = 0;
  for (char c : number) digits += ascii_digit(c) ? 1 : 0;
  if (real == std::trunc(real) && std::fabs(real) < 9e15)
    sqlite3_result_int64(out, static_cast<sqlite3_int64>(real));
  else if (digits > 15)
    sqlite3_result_text(out, number.data(), static_cast<int>(number.size()), SQLITE_TRANSIENT);
  else
    sqlite3_result_double(out, real);
}

struct Column {
  Field* field;  // in the table's own files; the cursor's field of the same number is read
  SqlColumnType type;
  std::string name;  // UTF-8
};

}  // namespace

// ---- the table and its cursor ------------------------------------------------------------------

namespace {

enum Plan : int { plan_scan = 0, plan_record = 1, plan_index = 2 };

struct IndexLead {
  Tag* index;  // in the table's own files
  std::optional<KeyLead> lead;
  bool keeps_sql_order = false;  // an ORDER BY of the leading field is the key's order
};

struct DbfTable {
  sqlite3_vtab base{};
  bool eponymous = false;
  TableSpec spec;
  std::unique_ptr<TableFiles> files;
  std::optional<CodePage> code_page;
  std::vector<Column> columns;
  std::vector<IndexLead> leads;
  int32_t records = 0;

  int recno_column() const { return static_cast<int>(columns.size()); }
  int deleted_column() const { return recno_column() + 1; }
};

struct DbfCursor {
  sqlite3_vtab_cursor base{};
  DbfTable* table = nullptr;  // the virtual table: errors go to it
  // What the records are read by: the table itself, or for the eponymous form, the file named
  // in this cursor's call (each call of dbf('FILE') in a statement may name another file).
  const DbfTable* source = nullptr;
  std::unique_ptr<DbfTable> named;
  std::unique_ptr<TableFiles> files;
  Plan plan = plan_scan;
  Tag* walk = nullptr;
  int direction = 1;
  KeyRange range;
  int32_t records = 0;
  int32_t recno = 0;  // of the current record
  bool eof = true;
  std::string scratch;
  std::string memo_text;  // the text or bytes a memo or blob field names
  std::unique_ptr<StrAlloc> key;
};


int fail(DbfCursor& cursor, const std::string& text) {
  set_error(&cursor.table->base, text.empty() ? "dbf: the engine failed without a message" : text);
  cursor.eof = true;
  return SQLITE_ERROR;
}

std::string quoted_name(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  return out.append(1, '"');
}

int open_table(const TableSpec& spec, DbfTable& table, std::string& schema, std::string& error) {
  table.spec = spec;
  table.files = std::make_unique<TableFiles>();
  if (!table.files->open(spec, error)) return SQLITE_ERROR;
  EngineMessages messages;
  IndexedDataFile& data = table.files->data;
  TableCodePage found = find_table_code_page(data, spec.code_page, "codepage");
  std::optional<CodePage> opened = CodePage::open(found.name);
  if (!opened) {
    error = "dbf: the code page " + found.description() + " is not known to the system's converter";
    return SQLITE_ERROR;
  }
  table.code_page.emplace(std::move(*opened));
  table.records = data.record_count();
  if (table.records < 0) {
    error = messages.text();
    return SQLITE_ERROR;
  }
  schema = "CREATE TABLE x(";
  std::vector<std::string> names;
  for (int16_t n = 1; n <= data.field_count(); ++n) {
    Field* field = data.field(n);
    Column column{field, sql_column_type(*field), table.code_page->to_utf8(field->name.view())};
    schema.append(quoted_name(column.name)).append(1, ' ').append(sqlite_type_name(column.type)).append(", ");
    names.push_back(column.name);
    table.columns.push_back(std::move(column));
  }
  // The hidden columns keep their names clear of the fields'.
  auto free_name = [&](std::string name) {
    for (bool taken = true; taken;) {
      taken = false;
      for (const std::string& other : names) taken |= sqlite3_stricmp(other.c_str(), name.c_str()) == 0;
      if (taken) name.insert(0, 1, '_');
    }
    return name;
  };
  schema.append(quoted_name(free_name("recno"))).append(" INTEGER HIDDEN, ");
  schema.append(quoted_name(free_name("deleted"))).append(" BOOLEAN HIDDEN)");
  const bool unicode_order = orders_as_unicode(*table.code_page);
  for (Tag* index : table.files->indexes) {
    IndexLead lead{index, key_lead(data, index->expression().source().view(), index->header().key_size), false};
    if (lead.lead) {
      const KeyForm form = lead.lead->form;
      lead.keeps_sql_order = (form == KeyForm::text && unicode_order) || form == KeyForm::date;
    }
    table.leads.push_back(std::move(lead));
  }
  return SQLITE_OK;
}

int connect(sqlite3* db, void*, int argc, const char* const* argv, sqlite3_vtab** out, char** error_out) {
  auto table = std::make_unique<DbfTable>();
  std::string schema;
  // The eponymous table is the one named as the module; any other is made by CREATE VIRTUAL TABLE.
  if (argc <= 3 && sqlite3_stricmp(argv[2], argv[0]) == 0) {
    table->eponymous = true;
    schema = "CREATE TABLE x(recno INTEGER, deleted BOOLEAN, record TEXT, file HIDDEN, codepage HIDDEN)";
  } else {
    TableSpec spec;
    std::string error;
    int rc = parse_spec(argc, argv, spec, error) ? open_table(spec, *table, schema, error) : SQLITE_ERROR;
    if (rc != SQLITE_OK) {
      *error_out = sqlite3_mprintf("%s", error.c_str());
      return rc;
    }
  }
  if (int rc = sqlite3_declare_vtab(db, schema.c_str()); rc != SQLITE_OK) {
    *error_out = sqlite3_mprintf("dbf: %s (%s)", sqlite3_errmsg(db), schema.c_str());
    return rc;
  }
  *out = &table.release()->base;
  return SQLITE_OK;
}

int disconnect(sqlite3_vtab* vtab) {
  EngineMessages messages;  // closing reports nothing worth saying to SQL
  delete reinterpret_cast<DbfTable*>(vtab);
  return SQLITE_OK;
}

SqlOperand operand_of(sqlite3_value* value) {
  SqlOperand operand;
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
      operand.type = sqlite3_value_type(value) == SQLITE_INTEGER ? SqlOperand::Type::integer : SqlOperand::Type::real;
      operand.number = sqlite3_value_double(value);
      operand.is_number = true;
      break;
    case SQLITE_TEXT: {
      operand.type = SqlOperand::Type::text;
      // A text that reads wholly as a number compares as one with a numeric column.
      const std::string text(without_blanks(reinterpret_cast<const char*>(sqlite3_value_text(value))));
      char* end = nullptr;
      const double number = text.empty() ? 0 : std::strtod(text.c_str(), &end);
      operand.is_number = !text.empty() && *end == '\0';
      operand.number = number;
      break;
    }
    case SQLITE_BLOB:
      operand.type = SqlOperand::Type::blob;
      return operand;
    default:
      return operand;
  }
  const unsigned char* text = sqlite3_value_text(value);
  operand.text.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_value_bytes(value)));
  return operand;
}

// ---- planning --------------------------------------------------------------------------------

std::optional<Comparison> comparison_of(unsigned char op) {
  switch (op) {
    case SQLITE_INDEX_CONSTRAINT_EQ:
      return Comparison::equal;
    case SQLITE_INDEX_CONSTRAINT_GT:
      return Comparison::greater;
    case SQLITE_INDEX_CONSTRAINT_GE:
      return Comparison::at_least;
    case SQLITE_INDEX_CONSTRAINT_LT:
      return Comparison::less;
    case SQLITE_INDEX_CONSTRAINT_LE:
      return Comparison::at_most;
    case SQLITE_INDEX_CONSTRAINT_LIKE:
      return Comparison::like;
    default:
      return std::nullopt;
  }
}

char comparison_letter(Comparison op) { return "=gGlLk"[static_cast<int>(op)]; }
Comparison letter_comparison(char letter) {
  return static_cast<Comparison>(std::strchr("=gGlLk", letter) - "=gGlLk");
}

int best_index_eponymous(sqlite3_index_info* info) {
  int file = -1, code_page = -1;
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& c = info->aConstraint[i];
    if (c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
    if (c.iColumn == 3) {
      if (!c.usable) return SQLITE_CONSTRAINT;
      file = i;
    }
    if (c.iColumn == 4) {
      if (!c.usable) return SQLITE_CONSTRAINT;
      code_page = i;
    }
  }
  if (file < 0) return SQLITE_CONSTRAINT;
  info->aConstraintUsage[file].argvIndex = 1;
  info->aConstraintUsage[file].omit = 1;
  if (code_page >= 0) {
    info->aConstraintUsage[code_page].argvIndex = 2;
    info->aConstraintUsage[code_page].omit = 1;
  }
  info->idxNum = code_page >= 0 ? 2 : 1;
  info->estimatedCost = 1e6;
  return SQLITE_OK;
}

int best_index(sqlite3_vtab* vtab, sqlite3_index_info* info) {
  auto& table = *reinterpret_cast<DbfTable*>(vtab);
  if (table.eponymous) return best_index_eponymous(info);
  const double records = std::max(table.records, 1);
  // A record read in index order costs more than one in record order: it jumps about the file.
  constexpr double jump = 2.0;

  // rowid or recno = : one record.
  for (int i = 0; i < info->nConstraint; ++i) {
    const auto& c = info->aConstraint[i];
    if (c.usable && c.op == SQLITE_INDEX_CONSTRAINT_EQ && (c.iColumn == -1 || c.iColumn == table.recno_column())) {
      info->aConstraintUsage[i].argvIndex = 1;
      info->aConstraintUsage[i].omit = 1;
      info->idxNum = plan_record;
      info->estimatedCost = 1;
      info->estimatedRows = 1;
      info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
      return SQLITE_OK;
    }
  }

  auto sort_cost = [&](double rows) { return info->nOrderBy > 0 ? rows * std::log2(rows + 1) : 0; };
  double best_cost = records;  // the scan
  int best_index_number = -1;
  std::vector<int> best_args;
  std::string best_ops;
  bool best_consumes = false;
  int best_direction = 1;
  double best_rows = records;
  for (size_t k = 0; k < table.leads.size(); ++k) {
    const IndexLead& lead = table.leads[k];
    if (!lead.lead) continue;
    int column = -1;
    for (size_t c = 0; c < table.columns.size(); ++c)
      if (table.columns[c].field == lead.lead->field) column = static_cast<int>(c);
    if (column < 0) continue;
    std::vector<int> args;
    std::string ops;
    bool equal = false, lower = false, upper = false, like = false;
    for (int i = 0; i < info->nConstraint; ++i) {
      const auto& c = info->aConstraint[i];
      if (!c.usable || c.iColumn != column) continue;
      std::optional<Comparison> op = comparison_of(c.op);
      if (!op) continue;
      // A value known now (a constant) is tried at once: one that bounds no key is left to SQLite.
      sqlite3_value* value = nullptr;
      if (sqlite3_vtab_rhs_value(info, i, &value) == SQLITE_OK && value != nullptr) {
        KeyRange trial;
        if (!narrow_range(*lead.lead, *op, operand_of(value), *table.code_page, trial)) continue;
      } else if (*op == Comparison::like && lead.lead->form != KeyForm::upper_text) {
        continue;  // a pattern not known before the walk: its letters may be of either case
      }
      if (lead.lead->form == KeyForm::upper_text && *op != Comparison::equal && *op != Comparison::like) continue;
      args.push_back(i);
      ops.push_back(comparison_letter(*op));
      equal |= *op == Comparison::equal;
      like |= *op == Comparison::like;
      lower |= *op == Comparison::greater || *op == Comparison::at_least;
      upper |= *op == Comparison::less || *op == Comparison::at_most;
    }
    bool consumes = false;
    int direction = 1;
    if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn == column && lead.keeps_sql_order) {
      consumes = true;
      direction = info->aOrderBy[0].desc ? -1 : 1;
    }
    if (args.empty() && !consumes) continue;
    double rows = records;
    if (equal)
      rows = std::max(1.0, records / 100);
    else if (like)
      rows = records / 64;  // an exact prefix, where SQL's own bounds of a LIKE are wide
    else if (lower && upper)
      rows = records / 16;
    else if (lower || upper)
      rows = records / 4;
    const double cost = args.empty() ? records * jump : rows * jump + 20;
    // SQLite sorts what a plan does not give in order: that is part of the price of choosing it.
    if (cost + (consumes ? 0 : sort_cost(rows)) < best_cost + (best_consumes ? 0 : sort_cost(best_rows))) {
      best_cost = cost;
      best_index_number = static_cast<int>(k);
      best_args = args;
      best_ops = ops;
      best_consumes = consumes;
      best_direction = direction;
      best_rows = rows;
    }
  }
  if (best_index_number < 0) {
    info->idxNum = plan_scan;
    info->estimatedCost = records;
    info->estimatedRows = static_cast<sqlite3_int64>(records);
    return SQLITE_OK;
  }
  for (size_t a = 0; a < best_args.size(); ++a) {
    info->aConstraintUsage[best_args[a]].argvIndex = static_cast<int>(a + 1);
    info->aConstraintUsage[best_args[a]].omit = 0;  // the range may hold more: SQLite checks each
  }
  std::string plan = std::to_string(best_index_number);
  plan.push_back(best_direction > 0 ? '+' : '-');
  plan.append(best_ops);
  // For people reading EXPLAIN QUERY PLAN: the index by its name.
  plan.append(" ").append(table.leads[static_cast<size_t>(best_index_number)].index->name().view());
  info->idxNum = plan_index;
  info->idxStr = sqlite3_mprintf("%s", plan.c_str());
  info->needToFreeIdxStr = 1;
  info->orderByConsumed = best_consumes ? 1 : 0;
  info->estimatedCost = best_cost;
  info->estimatedRows = static_cast<sqlite3_int64>(best_rows);
  return SQLITE_OK;
}

// ---- reading -----------------------------------------------------------------------------------

int open_cursor(sqlite3_vtab* vtab, sqlite3_vtab_cursor** out) {
  auto& table = *reinterpret_cast<DbfTable*>(vtab);
  auto cursor = std::make_unique<DbfCursor>();
  cursor->table = &table;
  cursor->source = &table;
  if (!table.eponymous) {
    cursor->files = std::make_unique<TableFiles>();
    std::string error;
    if (!cursor->files->open(table.spec, error)) {
      set_error(vtab, error);
      return SQLITE_ERROR;
    }
    cursor->key = std::make_unique<StrAlloc>(&cursor->files->context);
  }
  *out = &cursor.release()->base;
  return SQLITE_OK;
}

int close_cursor(sqlite3_vtab_cursor* base) {
  EngineMessages messages;
  delete reinterpret_cast<DbfCursor*>(base);
  return SQLITE_OK;
}

// Reads record n; false (the engine's message given to SQLite) when it could not be read.
bool read(DbfCursor& cursor, int32_t n, EngineMessages& messages) {
  if (cursor.files->data.read_record(n) != 0 || cursor.files->failed()) {
    fail(cursor, messages.text());
    return false;
  }
  cursor.recno = n;
  return true;
}

bool shown(const DbfCursor& cursor) {
  return cursor.source->spec.deleted || cursor.files->data.record.ptr()[0] != '*';
}

// From the index's current entry on, in the walk's direction, to the first entry inside the
// range whose record is shown: SQLITE_OK (eof when there is none) or an error.
int settle_walk(DbfCursor& cursor, EngineMessages& messages) {
  Tag& index = *cursor.walk;
  const uint16_t key_size = index.header().key_size;
  while (true) {
    if (cursor.files->failed()) return fail(cursor, messages.text());
    if (index.past_last() != 0) {
      cursor.eof = true;
      return SQLITE_OK;
    }
    const std::string_view key(reinterpret_cast<const char*>(index.entry_key()), key_size);
    if (cursor.direction > 0 ? !within_upper(cursor.range, key) : !within_lower(cursor.range, key)) {
      cursor.eof = true;
      return SQLITE_OK;
    }
    const int32_t record = index.entry_record();
    if (record < 1 || record > cursor.records) {
      cursor.files->data.report_entry_not_there(index, record);
      return fail(cursor, messages.text());
    }
    if (!read(cursor, record, messages)) return SQLITE_ERROR;
    // An index that no longer matches its table (written by a program that did not update it)
    // would give records outside the range, or in another order: it is damage.
    if (index.record_key(*cursor.key) < 0) return fail(cursor, messages.text());
    if (cursor.key->view() != key) {
      index.report_damage();
      return fail(cursor, messages.text() + " (the key of record " + std::to_string(record) +
                              " is not the one the index holds for it: the index is out of date)");
    }
    if (shown(cursor)) {
      cursor.eof = false;
      return SQLITE_OK;
    }
    if (index.skip_entries(cursor.direction) == 0 && !cursor.files->failed()) {
      cursor.eof = true;
      return SQLITE_OK;
    }
  }
}

int settle_scan(DbfCursor& cursor, int32_t from, EngineMessages& messages) {
  for (int32_t n = from; n <= cursor.records; ++n) {
    if (!read(cursor, n, messages)) return SQLITE_ERROR;
    if (shown(cursor)) {
      cursor.eof = false;
      return SQLITE_OK;
    }
  }
  cursor.eof = true;
  return SQLITE_OK;
}

int filter_eponymous(DbfCursor& cursor, int argc, sqlite3_value** argv);

int filter(sqlite3_vtab_cursor* base, int plan, const char* plan_text, int argc, sqlite3_value** argv) {
  auto& cursor = *reinterpret_cast<DbfCursor*>(base);
  if (cursor.table->eponymous) return filter_eponymous(cursor, argc, argv);
  EngineMessages messages;
  TableFiles& files = *cursor.files;
  cursor.records = files.data.record_count();
  if (cursor.records < 0) return fail(cursor, messages.text());
  cursor.plan = static_cast<Plan>(plan);
  cursor.eof = true;
  if (plan == plan_record) {
    if (sqlite3_value_numeric_type(argv[0]) != SQLITE_INTEGER) return SQLITE_OK;
    const sqlite3_int64 n = sqlite3_value_int64(argv[0]);
    if (n < 1 || n > cursor.records) return SQLITE_OK;
    if (!read(cursor, static_cast<int32_t>(n), messages)) return SQLITE_ERROR;
    cursor.eof = !shown(cursor);
    return SQLITE_OK;
  }
  if (plan == plan_scan) return settle_scan(cursor, 1, messages);

  // An index walk: "<index number><direction><comparison letters, one per argument> <name>".
  char* rest = nullptr;
  const long number = std::strtol(plan_text, &rest, 10);
  const IndexLead& lead = cursor.table->leads.at(static_cast<size_t>(number));
  cursor.walk = files.indexes.at(static_cast<size_t>(number));
  cursor.direction = *rest++ == '-' ? -1 : 1;
  cursor.range = {};
  for (int a = 0; a < argc && rest[a] != '\0' && rest[a] != ' '; ++a)
    narrow_range(*lead.lead, letter_comparison(rest[a]), operand_of(argv[a]), *cursor.table->code_page,
                 cursor.range);
  Tag& index = *cursor.walk;
  if (cursor.direction > 0) {
    if (cursor.range.lower)
      index.seek_key(StrLen(cursor.range.lower->data(), static_cast<uint16_t>(cursor.range.lower->size())));
    else
      index.top_entry();
  } else {
    std::optional<std::string> after;
    if (cursor.range.upper) after = after_prefix(*cursor.range.upper);
    if (after) {
      index.seek_key(StrLen(after->data(), static_cast<uint16_t>(after->size())));
      if (!files.failed()) {
        if (index.past_last() != 0)
          index.bottom_entry();
        else if (index.skip_entries(-1) == 0 && !files.failed()) {
          return SQLITE_OK;  // nothing below the upper end
        }
      }
    } else {
      index.bottom_entry();
    }
  }
  if (files.failed()) return fail(cursor, messages.text());
  return settle_walk(cursor, messages);
}

int next(sqlite3_vtab_cursor* base) {
  auto& cursor = *reinterpret_cast<DbfCursor*>(base);
  if (cursor.table->eponymous) {
    EngineMessages messages;
    return settle_scan(cursor, cursor.recno + 1, messages);
  }
  EngineMessages messages;
  switch (cursor.plan) {
    case plan_record:
      cursor.eof = true;
      return SQLITE_OK;
    case plan_scan:
      return settle_scan(cursor, cursor.recno + 1, messages);
    case plan_index:
      if (cursor.walk->skip_entries(cursor.direction) == 0) {
        if (cursor.files->failed()) return fail(cursor, messages.text());
        cursor.eof = true;
        return SQLITE_OK;
      }
      return settle_walk(cursor, messages);
  }
  return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* base) { return reinterpret_cast<DbfCursor*>(base)->eof ? 1 : 0; }

int rowid(sqlite3_vtab_cursor* base, sqlite3_int64* out) {
  *out = reinterpret_cast<DbfCursor*>(base)->recno;
  return SQLITE_OK;
}

// The value of a field in the cursor's current record as a column of its SQL type takes it
// (sql_value.h: the export's values), in the cursor's scratch; a memo's or blob's is what it
// names in the memo file. False after a memo that could not be read (the message in error).
bool field_sql_value(DbfCursor& cursor, Field& field, SqlValueForm& form, std::string& error) {
  std::string_view value = field_value(field);
  if (value.data() != nullptr && (field.codec == FieldCodec::memo || field.codec == FieldCodec::blob)) {
    MemoFile& memo = cursor.files->memo;
    const int64_t block = memo.is_open() ? memo.block_of(value) : 0;
    if (block <= 0) {
      form = SqlValueForm::null;
      return true;
    }
    EngineMessages messages;
    if (memo.read(static_cast<uint32_t>(block), cursor.memo_text) != 0) {
      error = messages.text();
      return false;
    }
    value = cursor.memo_text;
  }
  bool undefined = false;
  form = sql_value(field.codec, value, *cursor.source->code_page, cursor.scratch, undefined);
  return true;
}

// The value of a field in the cursor's current record as SQLite's result; false after a memo
// that could not be read (the message in error).
bool result_field(DbfCursor& cursor, Field& field, sqlite3_context* out, std::string& error) {
  SqlValueForm form;
  if (!field_sql_value(cursor, field, form, error)) return false;
  const std::string& text = cursor.scratch;
  switch (form) {
    case SqlValueForm::null:
      sqlite3_result_null(out);
      break;
    case SqlValueForm::number:
      result_decimal_text(out, text);
      break;
    case SqlValueForm::yes:
    case SqlValueForm::no:
      sqlite3_result_int(out, form == SqlValueForm::yes ? 1 : 0);
      break;
    case SqlValueForm::bytes:
      sqlite3_result_blob(out, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      break;
    case SqlValueForm::text:
    case SqlValueForm::date:
    case SqlValueForm::datetime:
    case SqlValueForm::unfit:  // no value of its type: the stored text, as the export keeps it
      sqlite3_result_text(out, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      break;
  }
  return true;
}

bool record_json(DbfCursor& cursor, std::string& json, std::string& error);

int column(sqlite3_vtab_cursor* base, sqlite3_context* out, int n) {
  auto& cursor = *reinterpret_cast<DbfCursor*>(base);
  DbfTable& table = *cursor.table;
  if (table.eponymous) {
    if (n == 0) sqlite3_result_int64(out, cursor.recno);
    if (n == 1) sqlite3_result_int(out, cursor.files->data.record.ptr()[0] == '*');
    if (n == 2) {
      std::string json, error;
      if (!record_json(cursor, json, error)) {
        sqlite3_result_error(out, error.c_str(), -1);
        return SQLITE_ERROR;
      }
      sqlite3_result_text(out, json.data(), static_cast<int>(json.size()), SQLITE_TRANSIENT);
    }
    return SQLITE_OK;
  }
  if (n == table.recno_column()) {
    sqlite3_result_int64(out, cursor.recno);
    return SQLITE_OK;
  }
  if (n == table.deleted_column()) {
    sqlite3_result_int(out, cursor.files->data.record.ptr()[0] == '*' ? 1 : 0);
    return SQLITE_OK;
  }
  std::string error;
  if (!result_field(cursor, *cursor.files->data.field(static_cast<int16_t>(n + 1)), out, error)) {
    sqlite3_result_error(out, error.c_str(), -1);
    return SQLITE_ERROR;
  }
  return SQLITE_OK;
}

int refuse_write(sqlite3_vtab* vtab, int, sqlite3_value**, sqlite3_int64*) {
  set_error(vtab, "dbf: " + reinterpret_cast<DbfTable*>(vtab)->spec.data_file +
                      " is read only: DBF tables are read, never written");
  return SQLITE_READONLY;
}

// ---- the eponymous form: dbf('FILE' [, 'CODEPAGE']) --------------------------------------------

int filter_eponymous(DbfCursor& cursor, int argc, sqlite3_value** argv) {
  TableSpec spec;
  spec.data_file = argc > 0 && sqlite3_value_text(argv[0]) ? reinterpret_cast<const char*>(sqlite3_value_text(argv[0])) : "";
  if (argc > 1 && sqlite3_value_text(argv[1])) spec.code_page = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  if (spec.data_file.empty()) return fail(cursor, "dbf: no table named: dbf('FILE.dbf')");
  // The file's own table, for its columns and code page; the cursor reads with its own files.
  auto described = std::make_unique<DbfTable>();
  std::string schema, error;
  if (open_table(spec, *described, schema, error) != SQLITE_OK) return fail(cursor, error);
  described->spec.deleted = true;
  cursor.files = std::move(described->files);
  cursor.named = std::move(described);
  cursor.source = cursor.named.get();
  cursor.key = std::make_unique<StrAlloc>(&cursor.files->context);
  EngineMessages messages;
  cursor.records = cursor.files->data.record_count();
  if (cursor.records < 0) return fail(cursor, messages.text());
  cursor.plan = plan_scan;
  return settle_scan(cursor, 1, messages);
}

void append_json_string(std::string_view utf8, std::string& out) {
  static const char hex[] = "0123456789abcdef";
  out.push_back('"');
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20) {
      out.append("\\u00").append(1, hex[byte >> 4]).append(1, hex[byte & 15]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

// The fields of the current record as a JSON object, each value as its column would give it;
// false after a memo that could not be read (the engine's message in error).
bool record_json(DbfCursor& cursor, std::string& json, std::string& error) {
  json = "{";
  for (size_t i = 0; i < cursor.source->columns.size(); ++i) {
    const Column& column = cursor.source->columns[i];
    if (i > 0) json.push_back(',');
    append_json_string(column.name, json);
    json.push_back(':');
    SqlValueForm form;
    if (!field_sql_value(cursor, *cursor.files->data.field(static_cast<int16_t>(i + 1)), form, error)) return false;
    const std::string& text = cursor.scratch;
    switch (form) {
      case SqlValueForm::null:
        json.append("null");
        break;
      case SqlValueForm::number:
        json.append(text);
        break;
      case SqlValueForm::yes:
        json.append("true");
        break;
      case SqlValueForm::no:
        json.append("false");
        break;
      case SqlValueForm::bytes: {
        std::string encoded;
        append_base64(text, encoded);
        append_json_string(encoded, json);
        break;
      }
      case SqlValueForm::text:
      case SqlValueForm::date:
      case SqlValueForm::datetime:
      case SqlValueForm::unfit:
        append_json_string(text, json);
        break;
    }
  }
  json.push_back('}');
  return true;
}

sqlite3_module dbf_module = [] {
  sqlite3_module module{};
  module.iVersion = 1;
  module.xCreate = connect;
  module.xConnect = connect;
  module.xBestIndex = best_index;
  module.xDisconnect = disconnect;
  module.xDestroy = disconnect;
  module.xOpen = open_cursor;
  module.xClose = close_cursor;
  module.xFilter = filter;
  module.xNext = next;
  module.xEof = eof;
  module.xColumn = column;
  module.xRowid = rowid;
  module.xUpdate = refuse_write;
  return module;
}();

}  // namespace

int register_dbf_module(sqlite3* db) { return sqlite3_create_module(db, "dbf", &dbf_module, nullptr); }

int init_extension(sqlite3* db, char** error, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  const int rc = register_dbf_module(db);
  if (rc != SQLITE_OK && error != nullptr) *error = sqlite3_mprintf("dbf: cannot register the module");
  return rc;
}

}  // namespace vx::sqlite
