#include "engine/check/integrity_check.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/code_page.h"
#include "engine/base/db_context.h"
#include "engine/base/error.h"
#include "engine/base/escaped_text.h"
#include "engine/base/file_name.h"
#include "engine/base/little_endian.h"
#include "engine/base/processors.h"
#include "engine/base/str.h"
#include "engine/check/check_file.h"
#include "engine/check/index_check.h"
#include "engine/check/table_check.h"
#include "engine/check/worker_pool.h"
#include "engine/data/indexed_data_file.h"
#include "engine/data/memo_file.h"
#include "engine/data/record_runs.h"
#include "engine/data/table_code_page.h"
#include "engine/index/index.h"

namespace vx::check {

namespace {

// The engine's messages, kept to be reported as findings of the file being checked. Installed
// on the checking thread for the length of the check.
class CollectingPresenter final : public ScopedMessagePresenter {
 public:
  bool show_message(std::string_view text, bool) override {
    std::string line(text);
    for (char& c : line)
      if (c == '\n') c = ' ';
    while (!line.empty() && line.back() == ' ') line.pop_back();
    messages_.push_back(std::move(line));  // its names are escaped by the engine already
    return true;
  }
  // The messages since the last call, one line each, forgotten here.
  std::string take() {
    std::string text;
    for (const std::string& message : messages_) text.append(text.empty() ? "" : "; ").append(message);
    messages_.clear();
    return text;
  }
  // The messages since the last call, forgotten here.
  std::vector<std::string> take_each() { return std::exchange(messages_, {}); }
  // Every message since the last call becomes a finding of the report's current file.
  void report_to(CheckReport& report) {
    for (std::string& message : messages_) report.add({.kind = "engine", .message = std::move(message)});
    messages_.clear();
  }

 private:
  std::vector<std::string> messages_;
};

// A worker's own engine objects that compute an index's keys: the table and the index opened
// afresh on the worker's thread, the engine's messages met there kept for the report.
class EngineKeyMaker final : public KeyMaker {
 public:
  // None when the engine cannot open the files here.
  static std::unique_ptr<KeyMaker> open(const std::string& table, const std::string& index) {
    auto maker = std::make_unique<EngineKeyMaker>();
    if (maker->data_.open(table.c_str()) != 0 || maker->context_.error_code != 0) return nullptr;
    maker->index_.emplace(maker->data_);
    if (maker->index_->open(index.c_str()) != 0 || maker->context_.error_code != 0) return nullptr;
    return maker;
  }
  EngineKeyMaker() : data_(&context_), key_(&context_) {
    context_.lock_before_read = 0;
    context_.auto_open_index = 0;
  }
  ~EngineKeyMaker() override {
    if (index_) index_->close();
    data_.close();
  }
  EngineKeyMaker(const EngineKeyMaker&) = delete;
  EngineKeyMaker& operator=(const EngineKeyMaker&) = delete;

  bool key_of(int32_t record, const char* bytes, std::string& key,
              std::vector<std::string>& failure) override {
    data_.take_record(record, bytes);
    if (index_->record_key(key_) < 0 || context_.error_code != 0) {
      failure = presenter_.take_each();
      swap_error_code(&context_, 0);
      return false;
    }
    key.assign(key_.view());
    return true;
  }

 private:
  CollectingPresenter presenter_;  // before the engine objects, so that it outlives them
  DbContext context_;
  IndexedDataFile data_;
  std::optional<Index> index_;  // closed before the data file goes
  StrAlloc key_;
};

// The name as the user gave it, else with the default extension, as found on the disk.
std::string resolve_with_default_extension(const std::string& name, const char* extension) {
  std::string path = resolve_file_path(name);
  // Only whether a file has that name: opening it to see could wait on a FIFO.
  struct stat status;
  if (file_extension_dot(name) != std::string::npos || ::stat(path.c_str(), &status) == 0) return path;
  return resolve_file_path(name + extension);
}

// The indexes the table's group file names (index_group.h has its layout), each as the path
// it is found at: a bare name next to the group file. The check opens them one by one, as the
// indexes named to it, so that an index that does not open is that index's finding, not the
// table's. A group file that is there but cannot be read, or ends inside its list, is a finding
// of the table.
std::vector<std::string> group_index_paths(const std::string& table_path, CheckReport& report) {
  const std::string group_path =
      resolve_file_path(table_path.substr(0, file_extension_dot(table_path)) + ".cgp");
  struct stat status;
  if (::stat(group_path.c_str(), &status) != 0) return {};
  CheckFile group;
  const std::string shown = escape_controls(group_path);
  if (!group.open(group_path)) {
    report.add({.kind = "group_file", .message = "the group file " + shown + " cannot be opened: " + group.error()});
    return {};
  }
  std::vector<std::string> paths;
  const std::string directory = group_path.substr(0, file_name_start(group_path));
  const std::string stem = table_path.substr(0, file_extension_dot(table_path));
  std::vector<struct stat> own_files;
  for (const std::string& own : {table_path, group_path, resolve_file_path(stem + ".dbt"),
                                 resolve_file_path(stem + ".fpt")})
    if (::stat(own.c_str(), &status) == 0) own_files.push_back(status);
  uint8_t word[2];
  bool whole = group.read(0, word, sizeof word);
  const int32_t count = whole ? read_u16_le(word) : 0;
  int64_t at = 2;
  for (int32_t i = 0; whole && i < count; ++i) {
    whole = group.read(at, word, sizeof word);
    if (!whole) break;
    std::string name(read_u16_le(word), '\0');
    whole = group.read(at + 2, name.data(), name.size());
    at += 2 + static_cast<int64_t>(name.size());
    if (!whole) break;
    const std::string path = resolve_file_path(file_name_start(name) == 0 ? directory + name : name);
    // A name that leads to no file, or to one of the table's own files, is the group's fault.
    struct stat named;
    if (name.find('\0') != std::string::npos || ::stat(path.c_str(), &named) != 0) {
      report.add({.kind = "group_file",
                  .message = "the group file " + shown + " names " + escape_controls(name) + ", which is not there"});
    } else if (std::any_of(own_files.begin(), own_files.end(), [&](const struct stat& own) {
                 return own.st_dev == named.st_dev && own.st_ino == named.st_ino;
               })) {
      report.add({.kind = "group_file",
                  .message = "the group file " + shown + " names " + escape_controls(name) +
                             ", a file of the table's own, as an index"});
    } else {
      paths.push_back(path);
    }
  }
  if (!whole)
    report.add({.kind = "group_file", .message = "the group file " + shown + " ends inside its list of index names"});
  return paths;
}

class IntegrityCheck {
 public:
  IntegrityCheck(const CheckRequest& request, CheckReport& report, CheckPacer& pacer)
      : request_(request),
        report_(report),
        pacer_(pacer),
        threads_(request.threads > 0 ? request.threads : usable_processors()),
        data_(&context_) {
    context_.lock_before_read = 0;
    context_.auto_open_index = 0;  // the group's indexes are opened one by one (group_index_paths)
  }
  ~IntegrityCheck() {
    for (auto& index : indexes_) index->close();
    data_.close();
  }
  IntegrityCheck(const IntegrityCheck&) = delete;
  IntegrityCheck& operator=(const IntegrityCheck&) = delete;

  void run();

 private:
  struct IndexToCheck {
    std::string path;
    Index* engine_index = nullptr;  // none: the engine could not open it; its keys go unchecked
    std::string refused{};          // why the engine could not open it: a finding of the index
  };

  void check_records_through_engine();
  // The scan of the text fields' bytes for the table check to make as it reads the records,
  // when the table has no memo fields (else the pass through the engine looks at both); false
  // when there is nothing to look for.
  bool prepare_text_scan();
  // Names the first byte of the field's value that the code page has no character for, if any.
  bool named_undefined_byte(int32_t record, const Field& field);
  // The first byte of the value that the code page has no character for; -1: none.
  int first_undefined_byte(std::string_view value) const;
  void report_undefined_byte(int32_t record, const Field& field, int byte);
  void open_engine_indexes(const std::vector<std::string>& named, std::vector<IndexToCheck>& checks);
  // The code page of the table's text, as the dump finds it; Windows-1252 when that is unknown.
  void open_code_page();
  void check_one_index(const IndexToCheck& check);
  // Clears an engine error after it has been reported, so the next step may use the engine.
  void settle_engine() {
    presenter_.report_to(report_);
    if (context_.error_code != 0) swap_error_code(&context_, 0);
  }
  std::string shown(std::string_view stored) const {
    std::string utf8;
    code_page_->append_utf8(stored, utf8);
    return escape_controls(utf8);
  }

  const CheckRequest& request_;
  std::optional<CodePage> code_page_;
  std::array<bool, 256> undefined_{};  // the bytes the code page has no character for
  TextScan text_scan_;
  std::vector<const Field*> text_fields_;  // the scan's fields
  CheckReport& report_;
  CheckPacer& pacer_;
  int threads_;
  std::string table_path_;
  CollectingPresenter presenter_;  // before the engine objects, so that it outlives them
  DbContext context_;
  IndexedDataFile data_;
  bool data_open_ = false;
  int64_t table_records_ = -1;                   // unknown while the table's layout cannot be trusted
  std::vector<std::unique_ptr<Index>> indexes_;  // closed before the data file goes
};

void IntegrityCheck::open_engine_indexes(const std::vector<std::string>& named,
                                         std::vector<IndexToCheck>& checks) {
  for (const std::string& name : named) {
    IndexToCheck check{resolve_with_default_extension(name, ".ntx")};
    bool already = false;
    for (const IndexToCheck& earlier : checks) already = already || earlier.path == check.path;
    if (already) continue;
    if (data_open_) {
      auto index = std::make_unique<Index>(data_);
      const int16_t result = index->open(check.path.c_str());
      if (result == 0 && context_.error_code == 0) {
        check.engine_index = index.get();
      } else {
        // The report is still on the table here: the message waits for the index's own part.
        check.refused = presenter_.take();
        swap_error_code(&context_, 0);
      }
      indexes_.push_back(std::move(index));
    }
    checks.push_back(std::move(check));
  }
}

// One pass over the records through the engine, for what only the engine can judge: every
// memo and blob field's block number against the memo file (a number that is none, a memo that starts
// or ends outside the file, a number with no memo file), and every character field's bytes
// against the table's code page (a byte it has no character for, named once per field).
void IntegrityCheck::check_records_through_engine() {
  std::vector<const Field*> memo_fields;
  for (int16_t n = 1; n <= data_.field_count(); ++n)
    if (data_.field(n)->codec == FieldCodec::memo || data_.field(n)->codec == FieldCodec::blob)
      memo_fields.push_back(data_.field(n));
  std::vector<const Field*> unnamed_text_fields;  // a field leaves once a byte of it is named
  bool any_undefined = false;
  for (int byte = 0x80; byte < 0x100 && code_page_->single_byte(); ++byte)
    any_undefined |= !code_page_->defines(static_cast<unsigned char>(byte));
  for (int16_t n = 1; any_undefined && n <= data_.field_count(); ++n)
    if (data_.field(n)->type == 'C') unnamed_text_fields.push_back(data_.field(n));
  if (memo_fields.empty() && unnamed_text_fields.empty()) return;
  if (text_scan_.complete) {
    // The table check looked through the text as it read the records: each field's first byte
    // the code page lacks, named in the order of the records, then of the fields.
    std::vector<size_t> named;
    for (size_t f = 0; f < text_fields_.size(); ++f)
      if (text_scan_.first[f].first != 0) named.push_back(f);
    std::stable_sort(named.begin(), named.end(), [this](size_t a, size_t b) {
      return text_scan_.first[a].first < text_scan_.first[b].first;
    });
    for (const size_t f : named)
      report_undefined_byte(static_cast<int32_t>(text_scan_.first[f].first), *text_fields_[f],
                            text_scan_.first[f].second);
    return;
  }
  MemoFile memo(&context_);
  const int16_t memo_opened = memo_fields.empty() ? res_no_open : memo.open_for(data_);
  const bool memo_open = memo_opened == 0;
  settle_engine();  // a damaged memo header, or a memo file that does not open, is the engine's finding
  bool missing_reported = memo_opened < 0;  // a memo file that is there is not missing
  const char* const stage = memo_fields.empty() ? "text" : "memo blocks";
  constexpr int32_t records_between_reports = 4096;
  for (int32_t record = 1; record <= table_records_; ++record) {
    if (memo_fields.empty() && unnamed_text_fields.empty()) return;
    if (record % records_between_reports == 1 && !pacer_.report(stage, record - 1, table_records_)) return;
    if (data_.read_record(record) != 0) {
      settle_engine();
      return;
    }
    for (const Field* field : memo_fields) {
      const std::string_view stored(field->ptr(), field->len());
      const int64_t block = memo.block_of(stored);
      Finding finding{.kind = "memo_block",
                      .record = record,
                      .field = escape_controls(std::string(field->name.view())),
                      .stored = escape_controls(stored)};
      if (block < 0) {
        finding.message = "is not a memo block number";
      } else if (block == 0) {
        continue;
      } else if (!memo_open) {
        if (missing_reported) continue;
        missing_reported = true;
        finding.kind = "memo_file";
        finding.message = "names a memo block, but the table has no memo file";
      } else {
        MemoExtent extent;
        if (memo.locate(static_cast<uint32_t>(block), extent) == 0) continue;
        finding.message = "the memo is not inside the memo file: " + presenter_.take();
        swap_error_code(&context_, 0);
      }
      report_.add(std::move(finding));
    }
    std::erase_if(unnamed_text_fields,
                  [&](const Field* field) { return named_undefined_byte(record, *field); });
  }
}

int IntegrityCheck::first_undefined_byte(std::string_view value) const {
  for (const char c : value)
    if (undefined_[static_cast<unsigned char>(c)]) return static_cast<unsigned char>(c);
  return -1;
}

void IntegrityCheck::report_undefined_byte(int32_t record, const Field& field, int byte) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", byte);
  report_.add({.kind = "code_page",
               .record = record,
               .field = escape_controls(std::string(field.name.view())),
               .message = std::string("byte ") + hex + " has no character in " + code_page_->name()});
}

bool IntegrityCheck::named_undefined_byte(int32_t record, const Field& field) {
  const int byte = first_undefined_byte(std::string_view(field.ptr(), field.len()));
  if (byte < 0) return false;
  report_undefined_byte(record, field, byte);
  return true;
}

bool IntegrityCheck::prepare_text_scan() {
  if (!data_open_ || !code_page_->single_byte()) return false;
  text_scan_.undefined = undefined_;
  for (int16_t n = 1; n <= data_.field_count(); ++n) {
    const Field* field = data_.field(n);
    if (field->type == 'M') return false;
    if (field->type == 'C') {
      text_fields_.push_back(field);
      text_scan_.fields.push_back({field->offset, field->len()});
    }
  }
  return std::find(undefined_.begin(), undefined_.end(), true) != undefined_.end() && !text_fields_.empty();
}

void IntegrityCheck::check_one_index(const IndexToCheck& check) {
  report_.begin_file(check.path, "index");
  settle_engine();
  if (!check.refused.empty()) report_.add({.kind = "engine", .message = check.refused});
  IndexCheckInput input;
  input.path = check.path;
  input.table_records = table_records_;
  input.shown = [this](std::string_view key) { return shown(key); };
  StrAlloc key(&context_);
  bool keys_usable = check.engine_index != nullptr;
  input.threads = threads_;
  std::optional<MappedRecordCopier> copier;
  if (keys_usable && threads_ > 1) {
    const RecordPlace place = RecordPlace::of(data_);
    settle_engine();
    if (place.records_in_file >= 0) {
      copier.emplace(place, true);
      input.copier = &*copier;
      input.record_length = place.record_length;
      input.make_key_maker = [this, &check] { return EngineKeyMaker::open(table_path_, check.path); };
    }
  }
  if (keys_usable) {
    input.key_of = [&](int32_t record) -> std::optional<std::string> {
      if (!keys_usable) return std::nullopt;
      if (data_.read_record(record) != 0 || check.engine_index->record_key(key) < 0 ||
          context_.error_code != 0) {
        // The engine's message is the finding; the rest of the keys are left unchecked.
        settle_engine();
        keys_usable = false;
        return std::nullopt;
      }
      return std::string(key.view());
    };
  }
  check_index(input, report_, pacer_);
  settle_engine();
}

void IntegrityCheck::open_code_page() {
  std::optional<CodePage> found =
      CodePage::open(find_table_code_page(data_, request_.code_page, "the caller's code page").name);
  if (found)
    code_page_.emplace(std::move(*found));
  else
    code_page_.emplace(std::move(*CodePage::open("CP1252")));
  for (int byte = 0; byte < 256; ++byte)
    undefined_[byte] = !code_page_->defines(static_cast<unsigned char>(byte));
}

void IntegrityCheck::run() {
  table_path_ = resolve_with_default_extension(request_.table, ".dbf");
  const std::string& table_path = table_path_;
  const auto files_named = static_cast<int32_t>(1 + request_.indexes.size());
  pacer_.start_file(0, files_named, table_path);
  report_.begin_file(table_path, "table");
  // The engine opens the table as soon as its layout is known sound, so that the records' text
  // is looked through as they are read; what the engine says waits for its turn in the report.
  bool opened_early = false;
  const TableFacts facts = check_table(table_path, report_, pacer_, threads_, [&]() -> TextScan* {
    opened_early = true;
    data_open_ = data_.open(table_path.c_str()) == 0 && context_.error_code == 0;
    open_code_page();
    return prepare_text_scan() ? &text_scan_ : nullptr;
  });
  if (facts.layout_sound) table_records_ = facts.whole_records;
  if (opened_early && pacer_.stopped()) {
    // Stopped before the engine's turn: as if it had not opened the table.
    data_.close();
    presenter_.take();
    swap_error_code(&context_, 0);
    data_open_ = false;
  }
  if (facts.layout_sound && !pacer_.stopped()) settle_engine();
  if (!code_page_) open_code_page();
  if (data_open_ && !pacer_.stopped()) check_records_through_engine();
  if (facts.opened && facts.layout_sound) report_.add_fact("records", table_records_);
  // The group's indexes first, as the engine opens them with the table, then those named.
  std::vector<std::string> named;
  if (request_.open_group && facts.opened) named = group_index_paths(table_path, report_);
  named.insert(named.end(), request_.indexes.begin(), request_.indexes.end());
  std::vector<IndexToCheck> checks;
  open_engine_indexes(named, checks);
  settle_engine();
  const auto files = static_cast<int32_t>(1 + checks.size());
  for (size_t i = 0; i < checks.size() && !pacer_.stopped(); ++i) {
    pacer_.start_file(static_cast<int32_t>(1 + i), files, checks[i].path);
    check_one_index(checks[i]);
  }
  if (pacer_.stopped()) report_.mark_stopped();
}

}  // namespace

CheckReport run_integrity_check(const CheckRequest& request, ProgressCallback progress) {
  CheckReport report;
  CheckPacer pacer(std::move(progress));
  IntegrityCheck(request, report, pacer).run();
  return report;
}

}  // namespace vx::check
