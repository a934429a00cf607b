#include "engine/check/index_check.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <future>
#include <numeric>
#include <vector>

#include "engine/check/bit_set.h"
#include "engine/check/check_file.h"
#include "engine/index/ntx_format.h"

namespace vx::check {

namespace {

class IndexChecker {
 public:
  IndexChecker(const IndexCheckInput& input, CheckReport& report, CheckPacer& pacer)
      : input_(input),
        report_(report),
        pacer_(pacer),
        present_(std::max<int64_t>(input.table_records + 1, 1)) {}

  void run();

 private:
  // The key checks of a run of entries, done on a worker; the walk's findings met among them
  // wait with them, so that the report has them in the order of the walk.
  struct KeyRun {
    struct Entry {
      int32_t record;
      int64_t block;
    };
    enum class Outcome : uint8_t { same, differs, failed, not_computed };
    std::vector<Entry> entries;
    std::string stored;  // the entries' keys, key_size bytes each
    // The walk's findings, each after the entries counted before it.
    std::vector<std::pair<size_t, Finding>> findings;
    // From the worker: per entry, and the computed keys that differ and the engine's messages
    // of a failure, by entry.
    std::vector<Outcome> outcomes;
    std::vector<std::pair<uint32_t, std::string>> differing;
    std::vector<std::pair<uint32_t, std::vector<std::string>>> failures;
    std::future<void> done;
    // The worker's room for the entries by record and the records copied.
    std::vector<uint64_t> by_record;
    std::vector<uint64_t> sorting;        // the other half of the sort's passes
    std::vector<uint32_t> digit_starts;   // where each digit's entries go in a pass
    std::vector<int32_t> numbers;
    std::string bytes;
  };

  // A finding of the walk: after the pending key checks, when keys are checked on workers.
  void found(Finding finding) {
    if (workers_) {
      filling_->findings.emplace_back(filling_->entries.size(), std::move(finding));
    } else {
      report_.add(std::move(finding));
    }
  }
  struct Frame {
    int64_t offset = 0;
    std::array<uint8_t, ntx_block_size> image{};
    int32_t item = 0;  // the next child to descend into, in a branch
    int32_t depth = 0;
  };

  void fault(std::string kind, std::string message, std::optional<int64_t> block = {}) {
    found({.kind = std::move(kind), .block = block, .message = std::move(message)});
  }
  bool check_header();
  // Pushes the block at offset onto the path when it may be walked.
  void enter(int64_t offset, int32_t depth);
  void walk();
  void entry(const Frame& frame, int32_t item);
  // False when the key could not be computed: the engine's message is reported (now or before)
  // and the rest of the keys go unchecked.
  bool check_key(int64_t block, int32_t record, std::string_view stored);
  template <class Bits>
  void list_missing_records(const Bits& present);

  // The walk on the workers, for an index whose tree holds no fault: the top levels are read
  // here, the subtrees below them walked each on a worker, their keys computed there too. The
  // first fault any of them meets gives the walk up, and the walk on this thread (walk())
  // finds and reports everything as always; a sound tree's findings (keys that differ) are
  // reported in the order of the walk.
  struct Subtree {
    int64_t offset = 0;
    int32_t depth = 0;
    // From the worker:
    bool sound = true;
    int64_t blocks = 0;
    int64_t entries = 0;
    int32_t leaf_depth = -1;
    std::string first_key{}, last_key{};
    int32_t first_record = 0, last_record = 0;
    // The entries whose keys were not the same, in walk order: each entry's run and outcome.
    struct Note {
      KeyRun::Outcome outcome;
      int32_t record;
      int64_t block;
      std::string stored;
      std::string computed{};
      std::vector<std::string> failure{};
    };
    std::vector<Note> notes{};
    int64_t more_differing = 0;  // keys that differ after the notes' first hundred
    std::future<void> done{};
  };
  // One step of the walk at the top levels: a subtree, or a branch's key between two.
  struct TopItem {
    size_t subtree = SIZE_MAX;  // in subtrees; SIZE_MAX: a branch key
    std::string key{};
    int32_t record = 0;
    int64_t block = 0;
  };
  // True when the walk was done (findings reported), false when it was given up.
  bool walk_on_workers(std::optional<SharedBitSet>& present);
  // Reads a block of the tree for the walk on the workers: false at the first fault.
  bool read_sound_block(int64_t offset, int32_t depth, std::array<uint8_t, ntx_block_size>& image,
                        SharedBitSet& reached) const;
  void walk_subtree(Subtree& subtree, SharedBitSet& reached, SharedBitSet& present, KeyMaker* maker) const;
  // Whether an entry may follow the one before it in a sound index.
  static bool in_order(std::string_view before, int32_t before_record, std::string_view key, int32_t record) {
    const int order = key.compare(before);
    return order > 0 || (order == 0 && record > before_record);
  }
  bool reported_start_ = false;  // the walk on the workers told the pacer it started
  std::atomic<bool> giving_up_{false};
  void start_key_workers();
  // Sends the run being filled to a worker, first making room among the runs in flight.
  void send_run();
  // The run being filled: a spare one, or a new one.
  void start_filling();
  // Computes and compares the run's keys, record by record in the order of their numbers.
  void compute_keys(KeyRun& run, KeyMaker* maker) const;
  // The run's entries by record number (in the high half), each with its place in the run.
  static void order_by_record(KeyRun& run);
  // Marks the records of a run ordered by record as present; false when one is there twice, in
  // the run or before it.
  static bool mark_present(const KeyRun& run, SharedBitSet& present);
  // Adds the oldest run's findings to the report, in the order of the walk.
  void take_oldest_run();
  void take_every_run();

  const IndexCheckInput& input_;
  CheckReport& report_;
  CheckPacer& pacer_;
  CheckFile file_;
  NtxHeader header_;
  std::vector<Frame> path_;
  std::optional<BitSet> reached_;
  BitSet present_;
  int64_t blocks_ = 0;
  int64_t blocks_reached_ = 0;
  int64_t entries_ = 0;
  int32_t leaf_depth_ = -1;
  std::string previous_key_;
  int32_t previous_record_ = 0;
  bool have_previous_ = false;
  std::optional<WorkerPool> workers_;
  std::vector<std::future<void>> mapped_in_;  // the table's pages mapped in, a share a worker
  std::deque<KeyRun> in_flight_;              // oldest first; the last one is being filled
  std::vector<KeyRun> spare_;                 // taken in, to be filled again with the room they grew
  KeyRun* filling_ = nullptr;
  size_t entries_per_run_ = 0;
  bool worker_keys_failed_ = false;  // a worker's key failed: the rest go unchecked
};

bool IndexChecker::check_header() {
  uint8_t bytes[ntx_header_bytes + ntx_expression_bytes] = {};
  if (!file_.read(0, bytes, sizeof bytes)) {
    fault("index_header",
          "the file is " + std::to_string(file_.length()) + " bytes long, too short for the header");
    return false;
  }
  header_ = decode_ntx_header(bytes);
  if (header_.signature != ntx_signature && header_.signature != ntx_signature_later)
    fault("index_header", "signature " + std::to_string(header_.signature) + " (6 or 262 expected)");
  if (header_.key_size < 1 || header_.key_size > ntx_max_key_size) {
    fault("index_header", "key size " + std::to_string(header_.key_size) + " outside 1 to 338");
    return false;
  }
  if (header_.item_size != header_.key_size + ntx_item_overhead) {
    fault("index_header", "item size " + std::to_string(header_.item_size) + " is not the key size + 8");
    return false;
  }
  if (header_.half == 0 || header_.max_items != 2 * header_.half) {
    fault("index_header", "maximum items " + std::to_string(header_.max_items) + " is not twice the half " +
                              std::to_string(header_.half));
    return false;
  }
  const char* expression = reinterpret_cast<const char*>(bytes + ntx_header_bytes);
  if (strnlen(expression, ntx_expression_bytes) == 0) fault("index_header", "the key expression is empty");
  if (file_.length() > ntx_max_file_length) {
    fault("index_header", "the file is longer than the 4 GiB that the format's block offsets reach");
    return false;
  }
  if (file_.length() % ntx_block_size != 0)
    fault("file_length",
          "the file length " + std::to_string(file_.length()) + " is not a whole number of blocks");
  const int64_t root = header_.root;
  if (!block_inside_file(root, file_.length())) {
    fault("index_header", "the root offset " + std::to_string(root) + " is not a block of the file");
    return false;
  }
  return true;
}

void IndexChecker::enter(int64_t offset, int32_t depth) {
  if (depth >= ntx_max_depth) {
    fault("tree_depth", "the tree is deeper than " + std::to_string(ntx_max_depth) + " levels", offset);
    return;
  }
  if (reached_->test_and_set(offset / ntx_block_size)) {
    fault("shared_block", "the block is reached a second time: a cycle, or a block with two parents", offset);
    return;
  }
  ++blocks_reached_;
  Frame frame;
  frame.offset = offset;
  frame.depth = depth;
  if (!file_.read(offset, frame.image.data(), frame.image.size())) {
    fault("block", "the block cannot be read", offset);
    return;
  }
  if (!check_ntx_block(frame.image.data(), header_, file_.length())) {
    fault("block", "the block's count, slot offsets or children are out of range", offset);
    return;
  }
  const NtxBlock block(frame.image.data());
  if (block.count() == 0 && depth > 0) fault("empty_block", "an empty block below the root", offset);
  if (block.is_leaf()) {
    if (leaf_depth_ < 0) {
      leaf_depth_ = depth;
    } else if (depth != leaf_depth_) {
      fault("leaf_depth",
            "a leaf at depth " + std::to_string(depth) + ", the first leaf is at depth " +
                std::to_string(leaf_depth_),
            offset);
    }
  }
  path_.push_back(frame);
}

void IndexChecker::entry(const Frame& frame, int32_t item) {
  const NtxBlock block(frame.image.data());
  const std::string_view key(reinterpret_cast<const char*>(block.key(item)), header_.key_size);
  const int32_t record = block.record(item);
  ++entries_;
  if (have_previous_) {
    const int order = key.compare(previous_key_);
    if (order < 0 || (order == 0 && record <= previous_record_)) {
      found({.kind = "key_order",
             .record = record,
             .block = frame.offset,
             .message = order < 0 ? "the key is below the key before it (record " +
                                        std::to_string(previous_record_) + ")"
                                  : "an equal key with a record number that does not rise (after record " +
                                        std::to_string(previous_record_) + ")",
             .stored = input_.shown(key)});
    }
  }
  previous_key_.assign(key);
  previous_record_ = record;
  have_previous_ = true;
  if (input_.table_records < 0) return;
  if (record < 1 || record > input_.table_records) {
    found({.kind = "record_range",
           .record = record,
           .block = frame.offset,
           .message = "names a record the table does not hold (it has " +
                      std::to_string(input_.table_records) + ")"});
    return;
  }
  if (present_.test_and_set(record)) {
    found({.kind = "duplicate_record",
           .record = record,
           .block = frame.offset,
           .message = "the record has a second entry"});
  }
  if (!workers_) {
    check_key(frame.offset, record, key);
    return;
  }
  filling_->entries.push_back({record, frame.offset});
  filling_->stored.append(key);
  if (filling_->entries.size() == entries_per_run_) send_run();
}

bool IndexChecker::check_key(int64_t block, int32_t record, std::string_view stored) {
  if (!input_.key_of) return true;
  std::optional<std::string> computed = input_.key_of(record);
  if (!computed) return false;
  computed->resize(header_.key_size, ' ');
  if (*computed == stored) return true;
  report_.add({.kind = "key_mismatch",
               .record = record,
               .block = block,
               .message = "the stored key is not the key of the record",
               .stored = input_.shown(stored),
               .computed = input_.shown(*computed)});
  return true;
}

void IndexChecker::start_key_workers() {
  if (input_.threads < 2 || !input_.make_key_maker || input_.copier == nullptr || input_.table_records < 0)
    return;
  // Long runs read the table in longer strides forward; a run's keys stay about a megabyte.
  entries_per_run_ =
      std::clamp<size_t>((size_t{1} << 20) / static_cast<size_t>(header_.key_size), 1024, 16384);
  workers_.emplace(input_.threads,
                   [this]() -> std::unique_ptr<WorkerState> { return input_.make_key_maker(); });
  // The walk reads the whole index and the runs all over the table: their pages are mapped in
  // cheaply first, a share a worker, while this thread starts the walk.
  const RecordCopier* copier = input_.copier;
  const FileMapping* index_map = &file_.mapping();
  const int shares = workers_->threads();
  for (int share = 0; share < shares; ++share) {
    mapped_in_.push_back(workers_->queue([copier, index_map, share, shares](WorkerState*) {
      index_map->map_in_share(share, shares);
      copier->map_in_share(share, shares);
    }));
  }
  start_filling();
}

void IndexChecker::start_filling() {
  if (spare_.empty()) {
    filling_ = &in_flight_.emplace_back();
    filling_->entries.reserve(entries_per_run_);
    filling_->stored.reserve(entries_per_run_ * static_cast<size_t>(header_.key_size));
    return;
  }
  filling_ = &in_flight_.emplace_back(std::move(spare_.back()));
  spare_.pop_back();
}

void IndexChecker::send_run() {
  KeyRun& run = *filling_;
  run.done = workers_->queue(
      [this, &run](WorkerState* state) { compute_keys(run, dynamic_cast<KeyMaker*>(state)); });
  // Twice as many runs in flight as workers, so that a worker done early finds the next one.
  while (in_flight_.size() > 2 * static_cast<size_t>(workers_->threads())) take_oldest_run();
  start_filling();
}

void IndexChecker::order_by_record(KeyRun& run) {
  const size_t count = run.entries.size();
  std::vector<uint64_t>& by_record = run.by_record;
  std::vector<uint64_t>& spare = run.sorting;
  by_record.resize(count);
  spare.resize(count);
  uint32_t highest = 0;
  for (size_t i = 0; i < count; ++i) {
    const auto record = static_cast<uint32_t>(run.entries[i].record);
    highest = std::max(highest, record);
    by_record[i] = uint64_t{record} << 32 | i;
  }
  // A radix sort on the record number, twelve bits a pass and only as many passes as the
  // highest number needs (two up to 16 million): several times quicker than comparing.
  constexpr unsigned digit_bits = 12;
  constexpr uint64_t digit_mask = (uint64_t{1} << digit_bits) - 1;
  std::vector<uint32_t>& starts = run.digit_starts;
  for (unsigned shift = 0; shift < 32 && (highest >> shift) != 0; shift += digit_bits) {
    starts.assign(digit_mask + 2, 0);
    for (const uint64_t entry : by_record) ++starts[(entry >> (32 + shift) & digit_mask) + 1];
    for (size_t digit = 1; digit < starts.size(); ++digit) starts[digit] += starts[digit - 1];
    for (const uint64_t entry : by_record) spare[starts[entry >> (32 + shift) & digit_mask]++] = entry;
    by_record.swap(spare);
  }
}

bool IndexChecker::mark_present(const KeyRun& run, SharedBitSet& present) {
  // In record order the bits of a word come together: one atomic step a word, not one an entry
  // scattered over the whole set.
  int64_t word = -1;
  uint64_t bits = 0;
  int32_t before = 0;
  for (const uint64_t entry : run.by_record) {
    const auto record = static_cast<int32_t>(entry >> 32);
    if (record == before) return false;
    before = record;
    if (record / 64 != word) {
      if (word >= 0 && !present.set_all_new(word, bits)) return false;
      word = record / 64;
      bits = 0;
    }
    bits |= uint64_t{1} << (record % 64);
  }
  return word < 0 || present.set_all_new(word, bits);
}

void IndexChecker::compute_keys(KeyRun& run, KeyMaker* maker) const {
  const size_t count = run.entries.size();
  run.outcomes.assign(count, KeyRun::Outcome::not_computed);
  run.differing.clear();
  run.failures.clear();
  if (maker == nullptr) return;
  order_by_record(run);
  const std::vector<uint64_t>& by_record = run.by_record;
  const auto key_size = static_cast<size_t>(header_.key_size);
  const size_t length = input_.record_length;
  // The records are copied a few hundred kilobytes at a time, however long they are.
  const size_t per_copy = std::max<size_t>(1, (size_t{256} << 10) / length);
  std::vector<int32_t>& numbers = run.numbers;
  std::string& bytes = run.bytes;
  std::string key;
  std::vector<std::string> failure;
  for (size_t from = 0; from < count; from += per_copy) {
    const size_t batch = std::min(per_copy, count - from);
    numbers.resize(batch);
    for (size_t j = 0; j < batch; ++j) numbers[j] = static_cast<int32_t>(by_record[from + j] >> 32);
    bytes.resize(batch * length);
    const int64_t copied =
        input_.copier->copy_records(numbers.data(), static_cast<int64_t>(batch), bytes.data());
    for (size_t j = 0; j < static_cast<size_t>(copied); ++j) {
      const auto i = static_cast<uint32_t>(by_record[from + j]);
      if (!maker->key_of(numbers[j], bytes.data() + j * length, key, failure)) {
        run.outcomes[i] = KeyRun::Outcome::failed;
        run.failures.emplace_back(i, std::move(failure));
        failure.clear();
        continue;
      }
      key.resize(key_size, ' ');
      if (std::string_view(key) == std::string_view(run.stored).substr(i * key_size, key_size)) {
        run.outcomes[i] = KeyRun::Outcome::same;
        continue;
      }
      run.outcomes[i] = KeyRun::Outcome::differs;
      run.differing.emplace_back(i, key);
    }
    // A record the file no longer holds whole is the engine's to read, and report, in turn.
    if (copied < static_cast<int64_t>(batch)) return;
  }
}

void IndexChecker::take_oldest_run() {
  KeyRun& run = in_flight_.front();
  if (run.done.valid()) run.done.wait();
  std::sort(run.differing.begin(), run.differing.end());
  std::sort(run.failures.begin(), run.failures.end());
  auto differing = run.differing.begin();
  auto failure = run.failures.begin();
  const auto key_size = static_cast<size_t>(header_.key_size);
  auto finding = run.findings.begin();
  for (size_t i = 0; i <= run.entries.size(); ++i) {
    for (; finding != run.findings.end() && finding->first == i; ++finding)
      report_.add(std::move(finding->second));
    if (i == run.entries.size() || worker_keys_failed_) continue;
    const KeyRun::Entry& entry = run.entries[i];
    const std::string_view stored = std::string_view(run.stored).substr(i * key_size, key_size);
    switch (run.outcomes[i]) {
      case KeyRun::Outcome::same:
        break;
      case KeyRun::Outcome::not_computed:
        if (!check_key(entry.block, entry.record, stored)) worker_keys_failed_ = true;
        break;
      case KeyRun::Outcome::failed:
        while (failure->first != i) ++failure;
        // The engine's messages are the finding; the rest of the keys are left unchecked.
        for (std::string& message : failure->second)
          report_.add({.kind = "engine", .message = std::move(message)});
        worker_keys_failed_ = true;
        break;
      case KeyRun::Outcome::differs:
        while (differing->first != i) ++differing;
        report_.add({.kind = "key_mismatch",
                     .record = entry.record,
                     .block = entry.block,
                     .message = "the stored key is not the key of the record",
                     .stored = input_.shown(stored),
                     .computed = input_.shown(differing->second)});
        break;
    }
  }
  run.entries.clear();
  run.stored.clear();
  run.findings.clear();
  spare_.push_back(std::move(run));
  in_flight_.pop_front();
}

void IndexChecker::take_every_run() {
  if (!workers_) return;
  send_run();
  while (!in_flight_.empty()) take_oldest_run();
  filling_ = nullptr;
  for (auto& share : mapped_in_) share.wait();
  // Letting go of the pages costs too much for one thread on a large table: a share a worker.
  const RecordCopier* copier = input_.copier;
  const FileMapping* index_map = &file_.mapping();
  const int shares = workers_->threads();
  std::vector<std::future<void>> let_go;
  for (int share = 0; share < shares; ++share) {
    let_go.push_back(workers_->queue([copier, index_map, share, shares](WorkerState*) {
      index_map->let_go_share(share, shares);
      copier->let_go_share(share, shares);
    }));
  }
  for (auto& share : let_go) share.wait();
  workers_.reset();
}

bool IndexChecker::read_sound_block(int64_t offset, int32_t depth, std::array<uint8_t, ntx_block_size>& image,
                                    SharedBitSet& reached) const {
  if (depth >= ntx_max_depth || reached.test_and_set(offset / ntx_block_size)) return false;
  if (!file_.read(offset, image.data(), image.size()) ||
      !check_ntx_block(image.data(), header_, file_.length()))
    return false;
  return NtxBlock(image.data()).count() > 0 || depth == 0;
}

void IndexChecker::walk_subtree(Subtree& subtree, SharedBitSet& reached, SharedBitSet& present,
                                KeyMaker* maker) const {
  const auto key_size = static_cast<size_t>(header_.key_size);
  KeyRun run;
  // Keeps what the merge needs of a run's keys: the ones that differ, as many as the report
  // lists and a count of the rest, and the first the engine could not compute (after which the
  // rest go unchecked). A key left uncomputed (the file cut short) gives the walk up.
  int64_t kept_differing = 0;
  bool keys_failed = false;
  bool uncomputed = false;
  bool repeated = false;  // a record met twice: the walk on one thread reports it
  const auto check_run = [&] {
    if (!keys_failed) {
      compute_keys(run, maker);
    } else {
      order_by_record(run);
    }
    if (!mark_present(run, present)) repeated = true;
    std::sort(run.differing.begin(), run.differing.end());
    std::sort(run.failures.begin(), run.failures.end());
    auto differing = run.differing.begin();
    auto failure = run.failures.begin();
    for (size_t i = 0; i < run.entries.size() && !keys_failed; ++i) {
      const KeyRun::Outcome outcome = run.outcomes[i];
      if (outcome == KeyRun::Outcome::same) continue;
      if (outcome == KeyRun::Outcome::not_computed) {
        uncomputed = true;
        break;
      }
      Subtree::Note note{outcome, run.entries[i].record, run.entries[i].block,
                         run.stored.substr(i * key_size, key_size)};
      if (outcome == KeyRun::Outcome::differs) {
        while (differing->first != i) ++differing;
        if (kept_differing == CheckReport::listed_per_kind) {
          ++subtree.more_differing;
          continue;
        }
        ++kept_differing;
        note.computed = std::move(differing->second);
      } else {
        while (failure->first != i) ++failure;
        note.failure = std::move(failure->second);
        keys_failed = true;
      }
      subtree.notes.push_back(std::move(note));
    }
    run.entries.clear();
    run.stored.clear();
  };
  struct Step {
    int64_t offset;
    int32_t depth;
    int32_t item = 0;
    std::array<uint8_t, ntx_block_size> image;
  };
  std::vector<Step> path;
  const auto descend = [&](int64_t offset, int32_t depth) {
    Step& step = path.emplace_back(Step{offset, depth, 0, {}});
    ++subtree.blocks;
    if (!read_sound_block(offset, depth, step.image, reached)) return false;
    if (NtxBlock(step.image.data()).is_leaf()) {
      if (subtree.leaf_depth < 0) subtree.leaf_depth = depth;
      if (depth != subtree.leaf_depth) return false;
    }
    return true;
  };
  const auto entry = [&](const Step& step, int32_t item) {
    const NtxBlock block(step.image.data());
    const std::string_view key(reinterpret_cast<const char*>(block.key(item)), key_size);
    const int32_t record = block.record(item);
    if (subtree.entries == 0) {
      subtree.first_key.assign(key);
      subtree.first_record = record;
    } else if (!in_order(subtree.last_key, subtree.last_record, key, record)) {
      return false;
    }
    ++subtree.entries;
    subtree.last_key.assign(key);
    subtree.last_record = record;
    if (record < 1 || record > input_.table_records) return false;
    run.entries.push_back({record, step.offset});
    run.stored.append(key);
    if (run.entries.size() == entries_per_run_) check_run();
    return !uncomputed && !repeated;
  };
  subtree.sound = false;
  // A worker without its engine objects leaves every key to the walk on the calling thread.
  if (maker == nullptr || !descend(subtree.offset, subtree.depth)) return;
  while (!path.empty()) {
    if (giving_up_.load(std::memory_order_relaxed)) return;
    Step& step = path.back();
    const NtxBlock block(step.image.data());
    const int32_t count = block.count();
    if (block.is_leaf()) {
      for (int32_t i = 0; i < count; ++i)
        if (!entry(step, i)) return;
      path.pop_back();
      continue;
    }
    const int32_t child = step.item;
    if (child > count) {
      path.pop_back();
      continue;
    }
    if (child > 0 && !entry(step, child - 1)) return;
    step.item = child + 1;
    if (!descend(block.child(child), step.depth + 1)) return;  // step is not used after the push
  }
  if (!run.entries.empty()) check_run();
  subtree.sound = !uncomputed && !repeated;
}

bool IndexChecker::walk_on_workers(std::optional<SharedBitSet>& present) {
  if (input_.table_records < 0) return false;
  SharedBitSet reached(blocks_);
  present.emplace(input_.table_records + 1);
  // The top levels, read here until there are a few subtrees a worker.
  std::vector<Subtree> subtrees(1);
  subtrees[0].offset = header_.root;
  std::vector<TopItem> top{{.subtree = 0}};
  int64_t top_blocks = 0;
  const size_t wanted = 4 * static_cast<size_t>(workers_->threads());
  std::array<uint8_t, ntx_block_size> image{};
  const auto key_size = static_cast<size_t>(header_.key_size);
  for (bool branches_left = true; branches_left && subtrees.size() < wanted;) {
    branches_left = false;
    std::vector<Subtree> below;
    std::vector<TopItem> items;
    for (const TopItem& item : top) {
      if (item.subtree == SIZE_MAX) {
        items.push_back(item);
        continue;
      }
      const Subtree& subtree = subtrees[item.subtree];
      if (!file_.read(subtree.offset, image.data(), image.size())) return false;
      if (!check_ntx_block(image.data(), header_, file_.length())) return false;
      const NtxBlock block(image.data());
      if (block.is_leaf()) {
        items.push_back({.subtree = below.size()});
        below.push_back({.offset = subtree.offset, .depth = subtree.depth});
        continue;
      }
      if (!read_sound_block(subtree.offset, subtree.depth, image, reached)) return false;
      ++top_blocks;
      branches_left = true;
      for (int32_t child = 0; child <= block.count(); ++child) {
        if (child > 0) {
          const int32_t record = block.record(child - 1);
          items.push_back({.key = std::string(reinterpret_cast<const char*>(block.key(child - 1)), key_size),
                           .record = record,
                           .block = subtree.offset});
          if (record < 1 || record > input_.table_records || present->test_and_set(record)) return false;
        }
        items.push_back({.subtree = below.size()});
        below.push_back({.offset = block.child(child), .depth = subtree.depth + 1});
      }
    }
    if (below.size() > 64 * wanted) return false;  // a tree this wide at its top is no sound one
    subtrees = std::move(below);
    top = std::move(items);
  }
  if (subtrees.size() < 2) return false;  // a single leaf: the walk on this thread is as quick
  if (!pacer_.report("index blocks", 0, blocks_)) return true;
  reported_start_ = true;
  for (Subtree& subtree : subtrees) {
    subtree.done = workers_->queue([this, &subtree, &reached, &present](WorkerState* state) {
      walk_subtree(subtree, reached, *present, dynamic_cast<KeyMaker*>(state));
      if (!subtree.sound) giving_up_ = true;
    });
  }
  for (Subtree& subtree : subtrees) subtree.done.wait();
  if (giving_up_) return false;
  // Sound subtrees: the tree is sound when their leaves lie at one depth and their entries and
  // the branch keys between them follow one another.
  const std::string* before_key = nullptr;
  int32_t before_record = 0;
  int64_t entries = 0;
  for (const TopItem& item : top) {
    if (item.subtree == SIZE_MAX) {
      if (before_key != nullptr && !in_order(*before_key, before_record, item.key, item.record)) return false;
      before_key = &item.key;
      before_record = item.record;
      ++entries;
      continue;
    }
    const Subtree& subtree = subtrees[item.subtree];
    if (subtree.leaf_depth != subtrees.front().leaf_depth) return false;
    if (subtree.entries == 0) continue;
    if (before_key != nullptr &&
        !in_order(*before_key, before_record, subtree.first_key, subtree.first_record))
      return false;
    before_key = &subtree.last_key;
    before_record = subtree.last_record;
    entries += subtree.entries;
  }
  int64_t blocks_reached = top_blocks;
  for (const Subtree& subtree : subtrees) blocks_reached += subtree.blocks;
  if (!pacer_.report("index blocks", blocks_reached, blocks_)) return true;
  // The keys that differ, in the order of the walk; after the first the engine could not
  // compute, none.
  for (const TopItem& item : top) {
    if (worker_keys_failed_) break;
    if (item.subtree == SIZE_MAX) {
      if (!check_key(item.block, item.record, item.key)) worker_keys_failed_ = true;
      continue;
    }
    Subtree& subtree = subtrees[item.subtree];
    for (Subtree::Note& note : subtree.notes) {
      if (worker_keys_failed_) break;
      switch (note.outcome) {
        case KeyRun::Outcome::same:
        case KeyRun::Outcome::not_computed:  // no note has either: a key left uncomputed gives up
          break;
        case KeyRun::Outcome::failed:
          for (std::string& message : note.failure)
            report_.add({.kind = "engine", .message = std::move(message)});
          worker_keys_failed_ = true;
          break;
        case KeyRun::Outcome::differs:
          report_.add({.kind = "key_mismatch",
                       .record = note.record,
                       .block = note.block,
                       .message = "the stored key is not the key of the record",
                       .stored = input_.shown(note.stored),
                       .computed = input_.shown(note.computed)});
          break;
      }
    }
    // The hundred listed came first: the rest are counted (all before a failure, if any).
    if (subtree.more_differing > 0) report_.add_unlisted("key_mismatch", subtree.more_differing);
  }
  entries_ = entries;
  blocks_reached_ = blocks_reached;
  leaf_depth_ = subtrees.front().leaf_depth;
  return true;
}

void IndexChecker::walk() {
  constexpr int64_t blocks_between_reports = 256;
  int64_t next_report = reported_start_ ? blocks_between_reports : 0;
  enter(header_.root, 0);
  while (!path_.empty()) {
    if (blocks_reached_ >= next_report) {
      next_report = blocks_reached_ + blocks_between_reports;
      if (!pacer_.report("index blocks", blocks_reached_, blocks_)) return;
    }
    Frame& frame = path_.back();
    const NtxBlock block(frame.image.data());
    const int32_t count = block.count();
    if (block.is_leaf()) {
      for (int32_t i = 0; i < count; ++i) entry(frame, i);
      path_.pop_back();
      continue;
    }
    // A branch walks child 0, key 0, child 1, key 1, ... child count: frame.item is the next
    // child, and the key before it (a branch key is an entry too) comes first.
    const int32_t child = frame.item;
    if (child > count) {
      path_.pop_back();
      continue;
    }
    if (child > 0) entry(frame, child - 1);
    frame.item = child + 1;
    enter(block.child(child), frame.depth + 1);  // the push may move frame: not used after it
  }
}

template <class Bits>
void IndexChecker::list_missing_records(const Bits& present) {
  for (int64_t record = 1; record <= input_.table_records; ++record) {
    if (!present.test(record))
      report_.add({.kind = "missing_record", .record = record, .message = "the record has no entry"});
  }
}

void IndexChecker::run() {
  if (!file_.open(input_.path)) {
    fault("open", "cannot be opened: " + file_.error());
    return;
  }
  if (!check_header()) return;
  file_.map();
  blocks_ = file_.length() / ntx_block_size;
  reached_.emplace(blocks_);
  start_key_workers();
  std::optional<SharedBitSet> present_on_workers;
  if (workers_ && walk_on_workers(present_on_workers)) {
    take_every_run();
    if (pacer_.stopped()) return;
    list_missing_records(*present_on_workers);
  } else {
    walk();
    take_every_run();
    if (pacer_.stopped()) return;
    if (input_.table_records >= 0) list_missing_records(present_);
  }
  report_.add_fact("entries", entries_);
  report_.add_fact("levels", leaf_depth_ + 1);
  report_.add_fact("blocks", blocks_);
  report_.add_fact("blocks unreached", blocks_ - 1 - blocks_reached_);
}

}  // namespace

void check_index(const IndexCheckInput& input, CheckReport& report, CheckPacer& pacer) {
  IndexChecker(input, report, pacer).run();
}

}  // namespace vx::check
