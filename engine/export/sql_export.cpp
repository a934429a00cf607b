/*
 * Drives the export of tables into a database around SQL names, column types and index keys. Each
 * table runs from begin_table, which names it, creates it and may start a progress line, through
 * the writing of its records to end_table, which reports, then commits or abandons it. The
 * SqlTable in between is shared: its counters are atomic because the progress thread reads them
 * while the export runs. Table and index names draw on one list of names taken, so no two made by
 * the same target are equal. An index key that cannot be put as SQL elements costs only that
 * index, not the table.
 */
#include "engine/export/sql_export.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/export/engine_text.h"

namespace vx::dump {

// The progress line: on a terminal only, once a table has taken a second, redrawn a few times
// a second from a thread of its own, so that the walk never waits on it.
class SqlTarget::Progress {
 public:
  explicit Progress(const SqlTable& table) : table_(table), thread_([this] { run(); }) {}
  ~Progress() {
    {
      // done_ is set under the mutex so that the thread cannot miss the wake-up between testing it
      // and going to sleep. The lock must be released before join, since run() needs the mutex
      // again to return from its wait.
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    woken_.notify_one();
    thread_.join();
    // Read without the lock: after join no other thread touches shown_. The line is erased only if
    // one was drawn.
    if (shown_) std::fputs("\r\033[K", stderr);
  }

 private:
  void run() {
    using namespace std::chrono;
    const auto start = steady_clock::now();
    std::unique_lock lock(mutex_);
    // wait_for gives false when the time runs out with done_ still unset, which is the cue to
    // redraw, and true as soon as the destructor sets done_, which ends the thread without waiting
    // out the interval.
    while (!woken_.wait_for(lock, milliseconds(250), [this] { return done_; })) {
      const double seconds = duration<double>(steady_clock::now() - start).count();
      if (seconds < 1.0) continue;
      // Relaxed order is enough, as the count is only displayed and no other data is read on the
      // strength of it.
      const int64_t seen = table_.records_seen.load(std::memory_order_relaxed);
      // The expected count may be too low; taking the larger keeps the time left from going
      // negative. With 50000 of 200000 seen after 2 s, the rate is 25000 a second and 6 s are
      // left.
      const int64_t total = std::max(table_.expected_records, seen);
      const double rate = static_cast<double>(seen) / seconds;
      const double left = rate > 0 ? static_cast<double>(total - seen) / rate : 0;
      std::fprintf(stderr, "\r\033[K%s: %lld of %lld records, %.0f a second, %.0f s left", table_.name.c_str(),
                   static_cast<long long>(seen), static_cast<long long>(total), rate, left);
      std::fflush(stderr);
      shown_ = true;
    }
  }

  const SqlTable& table_;
  std::mutex mutex_;
  std::condition_variable woken_;
  bool done_ = false;
  bool shown_ = false;
  std::thread thread_;  // last: started once the rest is there
};

SqlTarget::SqlTarget(SqlTargetOptions options) : options_(std::move(options)) {}
SqlTarget::~SqlTarget() = default;

SqlTable* SqlTarget::begin_table(const std::string& data_file, const ColumnSet& columns, const CodePage& code_page,
                            int64_t expected_records) {
  auto table = std::make_unique<SqlTable>();
  // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole name is kept. Only
  // the last extension goes: "data/Orders.2021.dbf" gives "Orders.2021", then the table name
  // "orders_2021". A name whose only dot comes first, such as ".dbf", is not cut to nothing.
  std::string stem = data_file.substr(data_file.find_last_of('/') + 1);
  if (size_t dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  table->name = sql_name(stem, names_taken_);
  names_taken_.push_back(table->name);
  table->fields = columns.fields;
  for (const FieldColumn& field : columns.fields) {
    std::string name;
    // The names in fields stay in the table's code page, while column_names holds UTF-8. Both
    // lists run in step, and KeyReader finds a column in the first and quotes it from the second
    // by the same index.
    code_page.append_utf8(field.name, name);
    table->column_names.push_back(std::move(name));
    table->column_types.push_back(
        sql_column_type(field.codec, static_cast<uint16_t>(field.width), static_cast<uint8_t>(field.decimals)));
  }
  table->deleted_column = columns.deleted;
  if (columns.deleted) {
    // SQL names are the same in any case.
    auto taken = [&](const std::string& name) {
      return std::any_of(table->column_names.begin(), table->column_names.end(), [&](const std::string& column) {
        return column.size() == name.size() && std::equal(column.begin(), column.end(), name.begin(), [](char a, char b) {
                 return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
      });
    };
    std::string name = "_deleted";
    for (int n = 2; taken(name); ++n) name = "_deleted_" + std::to_string(n);
    // Appended after the fields' columns so that their indexes still match table->fields.
    table->column_names.push_back(std::move(name));
  }
  table->expected_records = expected_records;
  const size_t count = columns.fields.size();
  // make_unique zeroes the counts. The first-record slots start at INT32_MAX, which no report
  // shows, as end_table reads a slot only where the count is not 0.
  table->unfit = std::make_unique<std::atomic<int64_t>[]>(count);
  table->first_unfit_record = std::make_unique<std::atomic<int32_t>[]>(count);
  for (size_t i = 0; i < count; ++i) table->first_unfit_record[i] = INT32_MAX;
  if (!create_table(*table)) return nullptr;
  // The target owns the table; the pointer returned is good until end_table. Progress refers to
  // the SqlTable itself, so it may start only now that the table is complete.
  table_ = std::move(table);
  if (options_.progress_line) progress_ = std::make_unique<Progress>(*table_);
  return table_.get();
}

bool SqlTarget::end_table(bool completed, const std::vector<IndexSource>& indexes) {
  // The progress thread must be stopped first: it reads the table that is released below, and its
  // line would mix with the notes.
  progress_.reset();
  // No table is open, so there is nothing to commit and that counts as success.
  if (!table_) return true;
  const std::unique_ptr<SqlTable> table = std::move(table_);
  if (!completed) {
    abandon_table(*table);
    return false;
  }
  for (size_t i = 0; i < table->fields.size(); ++i) {
    const int64_t unfit = table->unfit[i].load();
    if (unfit == 0) continue;
    const std::string what = escape_controls(table->name + "." + table->column_names[i], true);
    std::string note = "note: ";
    note.append(what).append(": ").append(std::to_string(unfit));
    note.append(" values its type cannot hold are written as null (the first in record ");
    note.append(std::to_string(table->first_unfit_record[i].load())).append(")");
    options_.tell(note);
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> sql_indexes;
  for (const IndexSource& index : indexes) {
    std::vector<std::string> elements = index_elements(index.key, *table);
    if (elements.empty()) {
      const std::string what = escape_controls(table->name + ": index " + index.name + ", key " + index.key, true);
      std::string note = "note: ";
      note.append(what).append(": no SQL index made, the key is not fields, + or UPPER()");
      options_.tell(note);
      // The table is still committed, with the indexes that could be translated.
      continue;
    }
    std::string stem = index.name.substr(index.name.find_last_of('/') + 1);
    if (size_t dot = stem.find_last_of('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
    std::string name = table->name;
    name.append(1, '_').append(stem);
    // The index name carries the table's: index file "BYDATE.idx" of table "orders" becomes
    // "orders_bydate", with a number added if that is taken.
    name = sql_name(name, names_taken_);
    names_taken_.push_back(name);
    sql_indexes.emplace_back(std::move(name), std::move(elements));
  }
  return commit_table(*table, sql_indexes);
}

// Maps any name to lower-case ASCII letters, digits and underscores, byte by byte, so a multi-byte
// character yields several underscores. "2021 sales" becomes "t_2021_sales" and an empty name
// "t_". As results are all lower case, the exact comparison with the names taken suffices,
// provided those came from here too.
std::string sql_name(std::string_view wanted, const std::vector<std::string>& taken) {
  constexpr size_t longest = 63;
  std::string name;
  for (char c : wanted) {
    const auto byte = static_cast<unsigned char>(c);
    name.push_back(std::isalnum(byte) != 0 && byte < 0x80 ? static_cast<char>(std::tolower(byte)) : '_');
  }
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front())) != 0) name.insert(0, "t_");
  if (name.size() > longest) name.resize(longest);
  std::string unique = name;
  for (int n = 2; std::find(taken.begin(), taken.end(), unique) != taken.end(); ++n) {
    std::string suffix(1, '_');
    suffix.append(std::to_string(n));
    // The stem is shortened to make room for the suffix: a taken name of 63 characters keeps 61
    // and gets "_2". Cutting the finished name instead would drop the suffix and the loop would
    // never end.
    unique = name.substr(0, longest - suffix.size());
    unique.append(suffix);
  }
  return unique;
}

std::string quoted_identifier(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    // A quote inside the name is doubled, as SQL requires; otherwise it would end the identifier
    // early.
    if (c == '"') quoted.push_back('"');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

namespace {

// Reads a key expression of the few forms SQL indexes take:
//   key     := term { "+" term }
//   term    := FIELD | "UPPER" "(" fields ")"
//   fields  := FIELD { "+" FIELD }
// Names and UPPER in any case, blanks anywhere between.
class KeyReader {
 public:
  KeyReader(std::string_view key, const SqlTable& table) : key_(key), table_(table) {}

  // One SQL element per term, or an empty list if any part of the key is not understood.
  // UPPER(LAST+FIRST)+CITY gives two: upper("LAST" || "FIRST") and "CITY".
  std::vector<std::string> elements() {
    std::vector<std::string> out;
    do {
      std::string element;
      if (!term(element)) return {};
      out.push_back(std::move(element));
    } while (take('+'));
    skip_blanks();
    // Text left over, as the "-B" of "A-B", means the key is more than the grammar covers; an
    // index on the part read would order differently.
    if (at_ != key_.size()) return {};
    // More than one element: each a character field, so that the key orders as its columns do.
    return out;
  }

 private:
  bool term(std::string& element) {
    std::string word = name();
    if (word.empty()) return false;
    // take() consumes nothing but blanks when the parenthesis is absent, so a field that is itself
    // named UPPER still goes through the lookup below.
    if (word == "UPPER" && take('(')) {
      std::string joined;
      do {
        int column = field(name());
        if (column < 0 || table_.fields[column].type != 'C') return false;
        if (!joined.empty()) joined.append(" || ");
        joined.append(quoted_identifier(table_.column_names[column]));
      } while (take('+'));
      if (!take(')')) return false;
      element = "upper(" + joined + ")";
      ++terms_;
      return true;
    }
    int column = field(word);
    if (column < 0) return false;
    // A + of numbers or dates is arithmetic, not a key of two columns.
    if (terms_ > 0 || peek('+'))
      if (table_.fields[column].type != 'C') return false;
    element = quoted_identifier(table_.column_names[column]);
    ++terms_;
    return true;
  }

  int field(const std::string& word) const {
    for (size_t i = 0; i < table_.fields.size(); ++i) {
      std::string stored = table_.fields[i].name;
      for (char& c : stored) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (!word.empty() && stored == word) return static_cast<int>(i);
    }
    return -1;
  }

  // Returns the next word in upper case, or an empty one, without moving past the character, if
  // none starts here; term() and field() both treat empty as a failure.
  std::string name() {
    skip_blanks();
    std::string word;
    while (at_ < key_.size()) {
      const auto c = static_cast<unsigned char>(key_[at_]);
      if (std::isalnum(c) == 0 && c != '_') break;
      word.push_back(static_cast<char>(std::toupper(c)));
      ++at_;
    }
    return word;
  }

  bool peek(char c) {
    skip_blanks();
    return at_ < key_.size() && key_[at_] == c;
  }
  bool take(char c) {
    if (!peek(c)) return false;
    ++at_;
    return true;
  }
  void skip_blanks() {
    while (at_ < key_.size() && key_[at_] == ' ') ++at_;
  }

  std::string_view key_;
  const SqlTable& table_;
  size_t at_ = 0;
  int terms_ = 0;
};

}  // namespace

std::vector<std::string> index_elements(std::string_view key, const SqlTable& table) {
  return KeyReader(key, table).elements();
}

}  // namespace vx::dump
