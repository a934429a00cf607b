#include "engine/check/table_check.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <future>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/base/blanks.h"
#include "engine/base/error.h"
#include "engine/base/escaped_text.h"
#include "engine/base/little_endian.h"
#include "engine/base/str.h"
#include "engine/check/check_file.h"
#include "engine/check/worker_pool.h"
#include "engine/data/data_file.h"
#include "engine/data/date.h"
#include "engine/data/field.h"
#include "engine/data/table_layout.h"

namespace vx::check {

namespace {

constexpr int64_t header_fixed_bytes = dbf_fixed_header_size;
constexpr int64_t descriptor_bytes = field_descriptor_size;
constexpr char descriptor_terminator = 13;
constexpr char end_of_file_mark = 26;
constexpr int64_t records_per_read = 4096;

struct FieldPlace {
  std::string name;  // escaped
  char type = 0;
  int width = 0;
  int offset = 0;  // inside the record; the deletion flag is at 0
  FieldCodec codec = FieldCodec::text;
};

bool is_blank(std::string_view value) { return without_blanks(value).empty(); }

bool all_asterisks(std::string_view value) {
  value = without_blanks(value);
  return !value.empty() && value.find_first_not_of('*') == std::string_view::npos;
}

// A number as dBase writes one: an optional sign, digits with at most one decimal point, and
// for a floating field an optional exponent.
bool reads_as_number(std::string_view value, bool exponent_allowed) {
  value = without_blanks(value);
  size_t i = 0;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) ++i;
  size_t digits = 0;
  bool point = false;
  for (; i < value.size(); ++i) {
    if (ascii_digit(value[i])) {
      ++digits;
    } else if (value[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i < value.size() && exponent_allowed && (value[i] == 'E' || value[i] == 'e')) {
    ++i;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) ++i;
    const size_t start = i;
    while (i < value.size() && ascii_digit(value[i])) ++i;
    if (i == start) return false;
  }
  return i == value.size();
}

class TableChecker {
 public:
  TableChecker(const std::string& path, CheckReport& report, CheckPacer& pacer, int threads,
               const PrepareTextScan& prepare_text_scan)
      : path_(path),
        report_(report),
        pacer_(pacer),
        threads_(threads),
        prepare_text_scan_(prepare_text_scan) {}

  TableFacts run();

 private:
  void fault(std::string kind, std::string message) {
    report_.add({.kind = std::move(kind), .message = std::move(message)});
  }
  static void value_fault(FindingBatch& found, int64_t record, const FieldPlace* field, std::string kind,
                          std::string message, std::string_view value) {
    found.add({.kind = std::move(kind),
               .record = record,
               .field = field ? field->name : std::string(),
               .message = std::move(message),
               .stored = escape_controls(value)});
  }
  bool read_descriptors();
  void check_name(const uint8_t* descriptor, const std::string& shown);
  void check_length();
  void check_records();
  // A byte the text scan looks for, found in a stretch: the first of each field there.
  struct TextFound {
    int64_t record;
    size_t field;
    int byte;
  };
  // One stretch of records, on any thread; false when the file does not hold it.
  bool check_stretch(int64_t first, int64_t count, std::string& chunk, FindingBatch& found,
                     std::vector<TextFound>& text_found) const;
  void check_record(int64_t number, std::string_view record, FindingBatch& found) const;

  const std::string& path_;
  CheckReport& report_;
  CheckPacer& pacer_;
  int threads_;
  const PrepareTextScan& prepare_text_scan_;
  TextScan* text_ = nullptr;
  CheckFile file_;
  TableFacts facts_;
  uint8_t version_ = 0;
  int64_t header_length_ = 0;
  int64_t record_length_ = 0;
  int64_t stated_count_ = 0;
  std::vector<FieldPlace> fields_;
  std::vector<std::string> names_;  // upper-cased, of the descriptors read so far
};

// A field is found by its name, upper-cased: one without a name, or with the name of a field
// before it, cannot be named, and a control byte is in no name.
void TableChecker::check_name(const uint8_t* descriptor, const std::string& shown) {
  const std::string_view name(reinterpret_cast<const char*>(descriptor),
                              strnlen(reinterpret_cast<const char*>(descriptor), descriptor_name_end));
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::string problem;
  if (name.empty()) {
    problem = "a field without a name";
  } else if (std::any_of(name.begin(), name.end(),
                         [](char c) { return static_cast<uint8_t>(c) < 32 || c == 127; })) {
    problem = "a control byte in the field's name";
  } else if (std::find(names_.begin(), names_.end(), upper) != names_.end()) {
    problem = "a second field of this name";
  }
  names_.push_back(std::move(upper));
  if (!problem.empty()) report_.add({.kind = "field_name", .field = shown, .message = std::move(problem)});
}

bool TableChecker::read_descriptors() {
  std::vector<uint8_t> header(static_cast<size_t>(std::min(header_length_, file_.length())));
  if (!file_.read(0, header.data(), header.size())) return false;
  // The layout every reader of the engine takes: a type letter the dialect does not hold is
  // a fault; a sound layout gives the places and codecs of the fields.
  TableLayout layout;
  std::string why;
  int16_t code = 0;
  const std::string_view bytes(reinterpret_cast<const char*>(header.data()), header.size());
  if (read_table_layout(bytes, layout, why, code)) {
    for (const vx::FieldLayout& field : layout.fields) {
      if (field.hidden) continue;
      FieldPlace place{escape_controls(field.name), field.type, field.width, field.offset, field.codec};
      if (field.codec == FieldCodec::date && field.width != date_length) {
        report_.add({.kind = "field_type",
                     .field = place.name,
                     .message = "a date field " + std::to_string(field.width) + " wide (a date takes 8)"});
      } else if (field.width == 0) {
        report_.add({.kind = "field_type", .field = place.name, .message = "a field of width 0"});
      } else if (field.codec == FieldCodec::decimal && field.decimals > 0 && field.decimals >= field.width) {
        report_.add({.kind = "field_type",
                     .field = place.name,
                     .message = std::to_string(field.decimals) + " decimals in a field " +
                                std::to_string(field.width) + " wide (no room for the point)"});
      }
      std::string name = field.name;
      name.resize(std::max<size_t>(name.size(), 32), '\0');
      check_name(reinterpret_cast<const uint8_t*>(name.data()), place.name);
      fields_.push_back(std::move(place));
    }
    if (fields_.empty()) {
      fault("header_length", "the header holds no field descriptor");
      return false;
    }
    return true;
  }
  if (code == err_field_type) {
    fault("field_type", why);
    return false;
  }
  int64_t offset = header_fixed_bytes;
  bool terminated = false;
  int sum_of_widths = 0;
  const auto size = static_cast<int64_t>(header.size());
  for (; offset < size; offset += descriptor_bytes) {
    const uint8_t* descriptor = header.data() + offset;
    if (descriptor[0] == descriptor_terminator) {
      terminated = true;
      break;
    }
    if (offset + descriptor_bytes > size) break;
    FieldPlace field;
    field.name =
        escape_controls(std::string(reinterpret_cast<const char*>(descriptor),
                                    strnlen(reinterpret_cast<const char*>(descriptor), descriptor_name_end)));
    field.type = static_cast<char>(descriptor[descriptor_type_at]);
    if (field.type >= 'a' && field.type <= 'z') field.type = static_cast<char>(field.type - 'a' + 'A');
    // A character field's width takes the decimals byte as its high byte.
    const uint8_t decimals = descriptor[descriptor_decimals_at];
    field.width = descriptor[descriptor_width_at] + (field.type == 'C' ? 256 * decimals : 0);
    field.offset = 1 + sum_of_widths;
    sum_of_widths += field.width;
    const FieldPlace* named = &field;
    if (field.type == 'D' && field.width != date_length) {
      report_.add({.kind = "field_type",
                   .field = named->name,
                   .message = "a date field " + std::to_string(field.width) + " wide (a date takes 8)"});
    } else if (field.width == 0) {
      report_.add({.kind = "field_type", .field = named->name, .message = "a field of width 0"});
    } else if ((field.type == 'N' || field.type == 'F') && decimals > 0 && decimals >= field.width) {
      report_.add({.kind = "field_type",
                   .field = named->name,
                   .message = std::to_string(decimals) + " decimals in a field " +
                              std::to_string(field.width) + " wide (no room for the point)"});
    }
    check_name(descriptor, field.name);
    fields_.push_back(std::move(field));
  }
  // Descriptors that fill the header exactly need no terminator; one more byte does.
  if (!terminated && offset != header_length_ - 1 && offset != header_length_) {
    fault("terminator", "the field descriptors are not ended by byte 13 inside the header");
    return false;
  }
  if (fields_.empty()) {
    fault("header_length", "the header holds no field descriptor");
    return false;
  }
  if (record_length_ != 1 + sum_of_widths) {
    fault("record_length", "the header gives record length " + std::to_string(record_length_) +
                               ", the fields' widths and the deletion flag make " +
                               std::to_string(1 + sum_of_widths));
    return false;
  }
  return true;
}

void TableChecker::check_length() {
  const int64_t body = file_.length() - header_length_;
  facts_.whole_records = body / record_length_;
  const int64_t rest = body % record_length_;
  if (stated_count_ != facts_.whole_records) {
    fault("record_count", "the header counts " + std::to_string(stated_count_) + " records, the file holds " +
                              std::to_string(facts_.whole_records) +
                              (stated_count_ > facts_.whole_records ? " (cut short)" : ""));
  }
  const int64_t end = header_length_ + facts_.whole_records * record_length_;
  // Many writers leave the mark out (FoxPro, and python3-dbf, pyshp and R for every dialect),
  // and every reader does without it: a note, not a fault.
  if (rest == 0) {
    report_.add_fact("missing end-of-file mark", 1);
    return;
  }
  char mark = 0;
  if (!file_.read(end, &mark, 1) || mark != end_of_file_mark) {
    report_.add({.kind = "end_of_file",
                 .message = "the byte after the last whole record is not the end-of-file mark (26)",
                 .stored = escape_controls(std::string(1, mark))});
  }
  if (rest > 1) fault("end_of_file", std::to_string(rest - 1) + " bytes after the end-of-file mark");
}

void TableChecker::check_record(int64_t number, std::string_view record, FindingBatch& found) const {
  if (record[0] != ' ' && record[0] != '*')
    value_fault(found, number, nullptr, "deletion_flag", "deletion flag is neither blank nor \"*\"",
                record.substr(0, 1));
  for (const FieldPlace& field : fields_) {
    const std::string_view value =
        record.substr(static_cast<size_t>(field.offset), static_cast<size_t>(field.width));
    switch (field.type) {
      case 'N':
      case 'F':
        if (field.codec != FieldCodec::decimal) break;  // Visual FoxPro's B, a double
        // Asterisks are how shapefile writers leave a number empty: a null, no fault.
        if (!is_blank(value) && !all_asterisks(value) && !reads_as_number(value, field.type == 'F'))
          value_fault(found, number, &field, "numeric_value", "does not read as a number", value);
        break;
      case 'D':
        if (!is_blank(value) && value != "00000000" && !is_valid_date(value))
          value_fault(found, number, &field, "date_value", "is not a date", value);
        break;
      case 'L':
        if (!is_blank(value) &&
            (value.size() != 1 || std::string_view("TtFfYyNn?").find(value[0]) == std::string_view::npos))
          value_fault(found, number, &field, "logical_value", "is not a logical value (TtFfYyNn? or blank)",
                      value);
        break;
      default:
        break;
    }
  }
}

bool TableChecker::check_stretch(int64_t first, int64_t count, std::string& chunk, FindingBatch& found,
                                 std::vector<TextFound>& text_found) const {
  chunk.resize(static_cast<size_t>(count * record_length_));
  if (!file_.read(header_length_ + (first - 1) * record_length_, chunk.data(), chunk.size())) return false;
  for (int64_t i = 0; i < count; ++i)
    check_record(first + i,
                 std::string_view(chunk).substr(static_cast<size_t>(i * record_length_),
                                                static_cast<size_t>(record_length_)),
                 found);
  if (text_ == nullptr) return true;
  std::vector<bool> seen(text_->fields.size(), false);
  for (int64_t i = 0; i < count; ++i) {
    const char* record = chunk.data() + i * record_length_;
    for (size_t f = 0; f < text_->fields.size(); ++f) {
      if (seen[f]) continue;
      const char* value = record + text_->fields[f].offset;
      for (int at = 0; at < text_->fields[f].width; ++at) {
        const auto byte = static_cast<unsigned char>(value[at]);
        if (!text_->undefined[byte]) continue;
        seen[f] = true;
        text_found.push_back({first + i, f, byte});
        break;
      }
    }
  }
  return true;
}

void TableChecker::check_records() {
  struct Stretch {
    int64_t first = 0;
    bool read = false;
    FindingBatch found;
    std::vector<TextFound> text_found;
    std::future<void> done;
  };
  std::optional<WorkerPool> workers;
  if (threads_ > 1 && facts_.whole_records > records_per_read) workers.emplace(threads_);
  // The stretches queued, oldest first: twice as many as there are workers, so that a worker
  // done early finds the next one waiting, and the memory stays a few stretches a worker.
  std::deque<Stretch> queued;
  const size_t most_queued = workers ? 2 * static_cast<size_t>(threads_) : 1;
  int64_t next = 1;
  for (;;) {
    while (next <= facts_.whole_records && queued.size() < most_queued) {
      Stretch& stretch = queued.emplace_back();
      stretch.first = next;
      const int64_t count = std::min(records_per_read, facts_.whole_records - next + 1);
      next += count;
      auto check = [this, &stretch, count](WorkerState*) {
        thread_local std::string chunk;  // kept from one stretch to the next: no page faults anew
        stretch.read = check_stretch(stretch.first, count, chunk, stretch.found, stretch.text_found);
      };
      if (workers) {
        stretch.done = workers->queue(check);
      } else {
        check(nullptr);
      }
    }
    if (queued.empty()) {
      if (text_ != nullptr) text_->complete = true;
      return;
    }
    Stretch& oldest = queued.front();
    if (oldest.done.valid()) oldest.done.wait();
    // The findings of the stretches before the stop, or before one that cannot be read, are
    // all there are; the workers' later ones are dropped (the pool waits for them).
    if (!pacer_.report("records", oldest.first - 1, facts_.whole_records)) break;
    oldest.found.move_to(report_);
    for (const TextFound& found : oldest.text_found)
      if (text_->first[found.field].first == 0) text_->first[found.field] = {found.record, found.byte};
    if (!oldest.read) {
      fault("read", "the records from " + std::to_string(oldest.first) + " on cannot be read");
      break;
    }
    queued.pop_front();
  }
  for (Stretch& stretch : queued)
    if (stretch.done.valid()) stretch.done.wait();
}

TableFacts TableChecker::run() {
  if (!file_.open(path_)) {
    fault("open", "cannot be opened: " + file_.error());
    return facts_;
  }
  facts_.opened = true;
  uint8_t fixed[header_fixed_bytes] = {};
  if (!file_.read(0, fixed, sizeof fixed)) {
    fault("header_length", "the file is " + std::to_string(file_.length()) +
                               " bytes long, too short for the 32-byte header of a table");
    return facts_;
  }
  version_ = fixed[dbf_version_at];
  stated_count_ = read_u32_le(fixed + dbf_record_count_at);
  header_length_ = read_u16_le(fixed + dbf_header_length_at);
  record_length_ = read_u16_le(fixed + dbf_record_length_at);
  if (version_in_words(version_).empty()) {
    report_.add({.kind = "version",
                 .message = "version byte " + std::to_string(version_) +
                            " is not one the dBase/FoxPro family writes (" + known_versions_text() + ")"});
    return facts_;  // the layout of an unknown dialect cannot be trusted
  }
  if (header_length_ < header_fixed_bytes + descriptor_bytes + 1) {
    fault("header_length", "header length " + std::to_string(header_length_) + " leaves no room for a field");
    return facts_;
  }
  if (header_length_ > file_.length()) {
    fault("header_length", "header length " + std::to_string(header_length_) +
                               " runs past the end of the file (" + std::to_string(file_.length()) +
                               " bytes)");
    return facts_;
  }
  if (!read_descriptors()) return facts_;
  facts_.layout_sound = true;
  if (prepare_text_scan_) text_ = prepare_text_scan_();
  if (text_ != nullptr) {
    // Fields the caller placed outside this layout's records are not looked through here.
    for (const TextScan::Field& field : text_->fields)
      if (field.offset < 1 || field.width < 0 || field.offset + field.width > record_length_) text_ = nullptr;
  }
  if (text_ != nullptr) text_->first.assign(text_->fields.size(), {0, 0});
  check_length();
  check_records();
  return facts_;
}

}  // namespace

TableFacts check_table(const std::string& path, CheckReport& report, CheckPacer& pacer, int threads,
                       const PrepareTextScan& prepare_text_scan) {
  return TableChecker(path, report, pacer, threads, prepare_text_scan).run();
}

}  // namespace vx::check
