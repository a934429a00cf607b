#include "engine/check/index_check.h"

#include <algorithm>
#include <array>
#include <cstring>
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
  struct Frame {
    int64_t offset = 0;
    std::array<uint8_t, ntx_block_size> image{};
    int32_t item = 0;  // the next child to descend into, in a branch
    int32_t depth = 0;
  };

  void fault(std::string kind, std::string message, std::optional<int64_t> block = {}) {
    report_.add({.kind = std::move(kind), .block = block, .message = std::move(message)});
  }
  bool check_header();
  // Pushes the block at offset onto the path when it may be walked.
  void enter(int64_t offset, int32_t depth);
  void walk();
  void entry(const Frame& frame, int32_t item);
  void check_key(int64_t block, int32_t record, std::string_view stored);
  void list_missing_records();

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
      report_.add({.kind = "key_order",
                   .record = record,
                   .block = frame.offset,
                   .message = order < 0
                                  ? "the key is below the key before it (record " +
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
    report_.add({.kind = "record_range",
                 .record = record,
                 .block = frame.offset,
                 .message = "names a record the table does not hold (it has " +
                            std::to_string(input_.table_records) + ")"});
    return;
  }
  if (present_.test_and_set(record)) {
    report_.add({.kind = "duplicate_record",
                 .record = record,
                 .block = frame.offset,
                 .message = "the record has a second entry"});
  }
  check_key(frame.offset, record, key);
}

void IndexChecker::check_key(int64_t block, int32_t record, std::string_view stored) {
  if (!input_.key_of) return;
  std::optional<std::string> computed = input_.key_of(record);
  if (!computed) return;
  computed->resize(header_.key_size, ' ');
  if (*computed == stored) return;
  report_.add({.kind = "key_mismatch",
               .record = record,
               .block = block,
               .message = "the stored key is not the key of the record",
               .stored = input_.shown(stored),
               .computed = input_.shown(*computed)});
}

void IndexChecker::walk() {
  constexpr int64_t blocks_between_reports = 256;
  int64_t next_report = 0;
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

void IndexChecker::list_missing_records() {
  for (int64_t record = 1; record <= input_.table_records; ++record) {
    if (!present_.test(record))
      report_.add({.kind = "missing_record", .record = record, .message = "the record has no entry"});
  }
}

void IndexChecker::run() {
  if (!file_.open(input_.path)) {
    fault("open", "cannot be opened: " + file_.error());
    return;
  }
  if (!check_header()) return;
  blocks_ = file_.length() / ntx_block_size;
  reached_.emplace(blocks_);
  walk();
  if (pacer_.stopped()) return;
  if (input_.table_records >= 0) list_missing_records();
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
