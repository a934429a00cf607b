// Opens arbitrary bytes as an index over test.dbf and walks it: top, bottom, skips both ways,
// seeks, and skips after the data file moved by record number (which seeks the current entry
// again). A damaged index must give the engine's error, never a crash, a hang or a leak. Runs
// of its leaves must vouch for no entry that the walk would not step over without a word, and
// for the whole walk only when the walk ends sound; a walk in runs that takes them first and then
// steps on ends as the walk that only steps.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/db_context.h"
#include "engine/base/error.h"
#include "engine/data/indexed_data_file.h"
#include "engine/data/record_runs.h"
#include "engine/index/index.h"
#include "engine/index/leaf_runs.h"

namespace {

// Messages are expected; the end of the program is not.
class QuietPresenter : public vx::MessagePresenter {
 public:
  bool show_message(std::string_view, bool) override { return true; }
  [[noreturn]] void end_program(std::string_view text) override {
    std::fprintf(stderr, "program ended: %.*s\n", static_cast<int>(text.size()), text.data());
    std::abort();
  }
};

struct Session {
  // Upper case, as the index layer spells the name when it opens it: the file is then found
  // as it is named, without a search of /tmp for a name that matches regardless of case.
  Session()
      : directory("/tmp/VANTORIX-FUZZ-INDEX-" + std::to_string(::getpid())), path(directory + "/FUZZ.NTX") {
    ::mkdir(directory.c_str(), 0700);
    vx::set_message_presenter(&presenter);
    context.auto_open_index = 0;
    context.lock_before_read = 0;
    const std::string table_name = std::string(VANTORIX_FIXTURES_DIR) + "/test.dbf";
    if (table.open(table_name.c_str()) != 0) std::abort();
  }
  ~Session() {
    ::unlink(path.c_str());
    ::rmdir(directory.c_str());
  }

  QuietPresenter presenter;
  vx::DbContext context;
  vx::IndexedDataFile table{&context};
  std::string directory;
  std::string path;
};

void clear(vx::DbContext& context) { vx::swap_error_code(&context, 0); }

void seek(Session& s, std::string_view text) {
  s.table.seek(vx::StrLen(text.data(), static_cast<uint16_t>(text.size())));
  clear(s.context);
  s.table.skip(1);
  clear(s.context);
}

constexpr int32_t table_records = 500;  // test.dbf's

// From the first entry in `direction`: the records the walk steps over without a word (at most
// `most`), and whether it came to the end sound.
std::vector<int32_t> silent_walk(Session& s, vx::Index& index, int32_t direction, size_t most,
                                 bool& ended_sound) {
  std::vector<int32_t> walked;
  ended_sound = false;
  if ((direction > 0 ? index.top_entry() : index.bottom_entry()) != 0 || index.past_last() != 0)
    return walked;
  walked.push_back(index.entry_record());
  std::vector<int32_t> run(64);
  while (walked.size() < most) {
    const int32_t got = index.next_records(direction, table_records, run.data(), 64);
    walked.insert(walked.end(), run.begin(), run.begin() + got);
    if (got < 64) {
      ended_sound = s.context.error_code == 0;
      break;
    }
  }
  // A record outside the table is the last the walk writes, and it is not stepped over silently.
  if (!walked.empty() && (walked.back() < 1 || walked.back() > table_records)) {
    walked.pop_back();
    ended_sound = false;
  }
  clear(s.context);
  return walked;
}

void check_leaf_runs(Session& s, vx::Index& index, int32_t direction) {
  constexpr size_t most = 20000;
  bool ended_sound = false;
  const std::vector<int32_t> walked = silent_walk(s, index, direction, most, ended_sound);
  if ((direction > 0 ? index.top_entry() : index.bottom_entry()) != 0) {
    clear(s.context);
    return;
  }
  vx::LeafRunPlanner planner(index, direction, 16);
  vx::LeafRun run;
  std::vector<int32_t> listed;
  std::vector<int32_t> vouched;
  bool whole = false;
  for (vx::LeafRunPlanner::Planned planned;
       (planned = planner.next_run(run)) != vx::LeafRunPlanner::Planned::unsure;) {
    if (planned == vx::LeafRunPlanner::Planned::end) {
      whole = true;
      break;
    }
    if (!planner.list_records(run, table_records, listed)) break;
    vouched.insert(vouched.end(), listed.begin(), listed.end());
    if (vouched.size() > most) break;
  }
  const size_t compared = std::min(vouched.size(), walked.size());
  if (walked.size() < most && vouched.size() > walked.size()) std::abort();  // vouched past the walk's stop
  if (!std::equal(vouched.begin(), vouched.begin() + static_cast<long>(compared), walked.begin()))
    std::abort();
  if (whole && (!ended_sound || vouched != walked))
    std::abort();  // a whole plan of a walk that did not end sound
  clear(s.context);
}

// A walk in key order in runs, from the first entry in `direction`: with `take_plans`, its
// planned runs first, as long as they are vouched for. At most `most` records.
struct RunsWalked {
  std::vector<int32_t> records;
  bool failed = false;
  bool reached_end = false;
  bool met_every_record = false;
  int16_t error_code = 0;

  bool operator==(const RunsWalked&) const = default;
};

RunsWalked walk_in_runs(Session& s, int32_t direction, bool take_plans, size_t most) {
  RunsWalked walked;
  if ((direction > 0 ? s.table.top() : s.table.bottom()) != 0 || s.table.at_eof() != 0) {
    walked.error_code = s.context.error_code;
    clear(s.context);
    return walked;
  }
  vx::KeyOrderRuns runs(s.table, vx::RecordPlace::of(s.table), direction,
                        vx::KeyOrderRuns::Start::first_entry, INT64_MAX, 16);
  std::vector<int32_t> listed;
  while (take_plans && walked.records.size() < most) {
    std::unique_ptr<vx::PlannedRun> run = runs.plan_run();
    if (run == nullptr || !runs.lister()->list_records(*run, listed)) break;
    runs.planned_run_taken(std::move(run), listed.data(), static_cast<int64_t>(listed.size()));
    walked.records.insert(walked.records.end(), listed.begin(), listed.end());
  }
  std::vector<int32_t> next(64);
  while (walked.records.size() < most) {
    const int64_t got = runs.next_records(next.data(), 64);
    walked.records.insert(walked.records.end(), next.begin(), next.begin() + got);
    if (got < 64) break;
  }
  if (walked.records.size() >= most) {
    // Cut short here: only the records so far can be compared.
    walked.records.resize(most);
  } else {
    walked.failed = runs.failed();
    walked.reached_end = runs.reached_end();
    walked.met_every_record = runs.met_every_record();
  }
  walked.error_code = s.context.error_code;
  clear(s.context);
  return walked;
}

void check_runs_walk(Session& s, int32_t direction) {
  constexpr size_t most = 20000;
  if (walk_in_runs(s, direction, true, most) != walk_in_runs(s, direction, false, most)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Session session;
  Session& s = session;
  std::FILE* file = std::fopen(s.path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  // Every other input also unlocks the index before each record is read, so that every
  // movement re-reads the header and the root offset.
  s.context.lock_before_read = size > 0 && (data[size - 1] & 1) ? 1 : 0;
  vx::Index index(s.table);
  if (index.open(s.path.c_str()) == 0) {
    s.table.top();
    for (int i = 0; i < 40 && s.table.skip(1) == 0; ++i) {
    }
    clear(s.context);
    s.table.bottom();
    for (int i = 0; i < 40 && s.table.skip(-1) == 0; ++i) {
    }
    clear(s.context);
    s.table.skip(7);
    s.table.skip(-3);
    clear(s.context);
    // Moved by record number: the next skip finds the record's entry again.
    for (const int32_t record : {1, 250, 500}) {
      s.table.go(record);
      s.table.skip(1);
      clear(s.context);
      s.table.go(record);
      s.table.skip(-1);
      clear(s.context);
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    seek(s, "");
    seek(s, "4");
    seek(s, "Z");
    seek(s, bytes.substr(0, 3));
    seek(s, bytes.substr(size > 8 ? size - 8 : 0));
    seek(s, std::string(400, 'M'));
    check_leaf_runs(s, index, 1);
    check_leaf_runs(s, index, -1);
    check_runs_walk(s, 1);
    check_runs_walk(s, -1);
  }
  clear(s.context);
  index.close();
  clear(s.context);
  return 0;
}
