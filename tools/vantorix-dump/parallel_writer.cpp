#include "tools/vantorix-dump/parallel_writer.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>

namespace vx::dump {

ParallelWriter::ParallelWriter(OutputFormat format, const ColumnSet& columns, const CodePage& code_page,
                               OutputBuffer& out, int threads)
    : RecordWriter(columns, code_page, out), format_(format), threads_(threads) {}

ParallelWriter::~ParallelWriter() {
  // A walk that stopped on an error leaves blocks being formatted: wait for them, drop their text.
  for (auto& block : in_flight_) block.wait();
  {
    const std::lock_guard<std::mutex> lock(jobs_mutex_);
    closing_ = true;
  }
  jobs_waiting_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void ParallelWriter::work_on_blocks() {
  for (;;) {
    std::packaged_task<Work()> job;
    {
      std::unique_lock<std::mutex> lock(jobs_mutex_);
      jobs_waiting_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
  }
}

void ParallelWriter::write_header() {
  make_record_writer(format_, columns_, code_page_, out_)->write_header();
}

void ParallelWriter::hold_header() {
  OutputBuffer text(OutputBuffer::in_memory);
  make_record_writer(format_, columns_, code_page_, text)->write_header();
  held_header_.swap(text.text());
  header_held_ = true;
}

void ParallelWriter::write_held_header() {
  if (!header_held_) return;
  header_held_ = false;
  out_.write_through(held_header_);
}

ParallelWriter::CopiedValues& ParallelWriter::filling_values() {
  if (auto* values = std::get_if<CopiedValues>(&filling_.block)) return *values;
  return filling_.block.emplace<CopiedValues>();
}

void ParallelWriter::write_record(const RecordView& record) {
  CopiedValues& block = filling_values();
  if (block.records.empty()) filling_.bytes.clear();
  block.records.push_back({record.record_number, record.deleted, static_cast<uint32_t>(record.key.size())});
  filling_.bytes.append(record.key);
  for (std::string_view value : record.fields) {
    // A view without data (a memo field with no text) stays one: the formats tell it apart.
    block.value_lengths.push_back(value.data() == nullptr ? no_data : static_cast<uint32_t>(value.size()));
    filling_.bytes.append(value);
  }
  if (block.records.size() == records_per_block) send_block();
}

void ParallelWriter::finish() {
  const auto* values = std::get_if<CopiedValues>(&filling_.block);
  if (values != nullptr && !values->records.empty()) send_block();
  if (held_) {
    // The walk's only block: formatted here, no thread started for it.
    format(*held_);
    std::promise<Work> formatted;
    formatted.set_value(std::move(*held_));
    held_.reset();
    in_flight_.push_back(formatted.get_future());
  }
  while (!in_flight_.empty()) write_oldest();
}

void ParallelWriter::format(Work& work) const {
  OutputBuffer text(OutputBuffer::in_memory);
  text.text().swap(work.text);
  text.text().clear();
  std::unique_ptr<RecordWriter> writer = make_record_writer(format_, columns_, code_page_, text);
  work.not_told = 0;
  if (auto* planned = std::get_if<PlannedRecords>(&work.block)) {
    planned->vouched = lister_->list_records(*planned->run, work.numbers);
    planned->copied = planned->vouched ? format_whole_records(work, *writer) : 0;
  } else if (auto* numbered = std::get_if<NumberedRecords>(&work.block)) {
    numbered->copied = format_whole_records(work, *writer);
  } else {
    format_copied_values(std::get<CopiedValues>(work.block), work, *writer);
  }
  work.values_with_undefined = writer->values_with_undefined_bytes();
  text.text().swap(work.text);
}

void ParallelWriter::format_copied_values(const CopiedValues& block, const Work& work,
                                          RecordWriter& writer) const {
  const size_t field_count = columns_.fields.size();
  std::vector<std::string_view> values(field_count);
  std::string_view bytes = work.bytes;
  size_t value = 0;
  for (const CopiedValues::Record& record : block.records) {
    const std::string_view key = bytes.substr(0, record.key_length);
    bytes.remove_prefix(record.key_length);
    for (size_t i = 0; i < field_count; ++i, ++value) {
      const uint32_t length = block.value_lengths[value];
      values[i] = length == no_data ? std::string_view() : bytes.substr(0, length);
      if (length != no_data) bytes.remove_prefix(length);
    }
    writer.write_record(RecordView{record.record_number, record.deleted, key, values});
  }
}

int64_t ParallelWriter::format_whole_records(Work& work, RecordWriter& writer) const {
  const size_t listed = work.numbers.size();
  std::string& bytes = work.bytes;
  // Grown, never shrunk: the bytes of a block that is used again are not cleared first.
  // Room for a whole block at once: a string grown a little at a time doubles its room.
  if (bytes.capacity() < records_per_block * record_length_)
    bytes.reserve(records_per_block * record_length_);
  if (bytes.size() < listed * record_length_) bytes.resize(listed * record_length_);
  const int64_t copied =
      copier_->copy_records(work.numbers.data(), static_cast<int64_t>(listed), bytes.data());
  std::vector<std::string_view> values(values_.size());
  const std::unique_ptr<RecordCondition::Asker> asker = condition_ != nullptr ? condition_->make_asker() : nullptr;
  for (int64_t i = 0; i < copied; ++i) {
    const char* record = bytes.data() + i * record_length_;
    const int32_t number = work.numbers[static_cast<size_t>(i)];
    if (asker != nullptr) {
      const RecordCondition::Answer answer = asker->ask(record, number);
      if (answer == RecordCondition::Answer::rejected) continue;
      if (answer == RecordCondition::Answer::failed) {
        work.not_told = number;
        break;
      }
    }
    values_.cut(record, values);
    writer.write_record(RecordView{number, record[0] == '*', std::string_view(), values});
  }
  return copied;
}

void ParallelWriter::send_block() {
  // Formatted blocks go out as soon as their turn comes; the walk waits only while twice as
  // many blocks as threads are in flight, so that a worker done early finds the next one queued.
  while (!in_flight_.empty() &&
         in_flight_.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    write_oldest();
  if (in_flight_.size() >= 2 * static_cast<size_t>(threads_)) write_oldest();
  // The threads start with a walk's second block: a short walk is formatted on this thread.
  if (workers_.empty() && !held_) {
    held_ = std::move(filling_);
  } else {
    if (held_) {
      queue_formatting(std::move(*held_));
      held_.reset();
    }
    queue_formatting(std::move(filling_));
  }
  if (spare_.empty()) {
    filling_ = Work{};
  } else {
    filling_ = std::move(spare_.back());
    spare_.pop_back();
  }
  // A block of copied values keeps the room of its lists for the next one.
  if (auto* values = std::get_if<CopiedValues>(&filling_.block)) {
    values->records.clear();
    values->value_lengths.clear();
  } else {
    filling_.block.emplace<CopiedValues>();
  }
  filling_.numbers.clear();
}

void ParallelWriter::queue_formatting(Work work) {
  std::packaged_task<Work()> job([this, work = std::move(work)]() mutable {
    format(work);
    return std::move(work);
  });
  in_flight_.push_back(job.get_future());
  queue(std::move(job));
  start_workers();
}

ParallelWriter::Stop ParallelWriter::write_numbered_records(uint16_t record_length, RecordValues cutter,
                                                            RecordRuns& walk, const RecordCopier& copier,
                                                            const RecordCondition* condition) {
  const auto* values = std::get_if<CopiedValues>(&filling_.block);
  if (values != nullptr && !values->records.empty()) send_block();
  values_ = std::move(cutter);
  record_length_ = record_length;
  walk_ = &walk;
  copier_ = &copier;
  lister_ = walk.lister();
  condition_ = condition;
  not_copied_ = 0;
  not_told_ = 0;
  unvouched_ = false;
  // A walk of a whole index goes all over the table and the index: it maps their pages in cheaply
  // first, a share on every worker, while this thread plans; the blocks come after those shares
  // in each worker's turn. Another walk starts the workers only if it hands out a second block.
  const RunLister* lister = lister_;
  std::vector<std::future<Work>> mapped_in;
  if (lister != nullptr) {
    start_workers();
    mapped_in = on_every_worker([&copier, lister](int share, int shares) {
      copier.map_in_share(share, shares);
      lister->map_in_share(share, shares);
    });
  }
  // Planned runs first, as long as the walk plans them and the lister vouches for them. The
  // blocks still in flight when one is not vouched for are dropped, so all of them are written
  // before the walk goes on with numbers of its own.
  while (!unvouched_ && not_copied_ == 0 && not_told_ == 0) {
    std::unique_ptr<PlannedRun> run = walk.plan_run();
    if (run == nullptr) break;
    filling_.block = PlannedRecords{std::move(run)};
    send_block();
  }
  while (!in_flight_.empty()) write_oldest();
  unvouched_ = false;
  while (not_copied_ == 0 && not_told_ == 0) {
    filling_.numbers.resize(records_per_block);
    const int64_t got = walk.next_records(filling_.numbers.data(), records_per_block);
    if (got <= 0) break;
    filling_.numbers.resize(static_cast<size_t>(got));
    filling_.block.emplace<NumberedRecords>();
    send_block();
    // A block that could not be copied whole ends the run: the walk need not go on.
    if (got < static_cast<int64_t>(records_per_block)) break;
  }
  finish();
  for (auto& share : mapped_in) share.wait();
  // Letting go of a map's pages costs a few hundred nanoseconds a page, too much for one thread
  // when a walk has read all over a large table: every worker lets go of a share. A walk of one
  // block read too few pages to need it.
  if (!workers_.empty()) {
    for (auto& share : on_every_worker([&copier, lister](int share, int shares) {
           copier.let_go_share(share, shares);
           if (lister != nullptr) lister->let_go_share(share, shares);
         }))
      share.wait();
  }
  walk_ = nullptr;
  copier_ = nullptr;
  lister_ = nullptr;
  condition_ = nullptr;
  return Stop{not_copied_, not_told_};
}

void ParallelWriter::start_workers() {
  // All at once: a thread started later maps its stack while the others fault pages in, and
  // every one of them waits for that.
  while (workers_.size() < static_cast<size_t>(threads_)) workers_.emplace_back([this] { work_on_blocks(); });
}

std::vector<std::future<ParallelWriter::Work>> ParallelWriter::on_every_worker(
    const std::function<void(int share, int shares)>& work) {
  std::vector<std::future<Work>> done;
  for (int share = 0; share < threads_; ++share) {
    std::packaged_task<Work()> job([work, share, shares = threads_] {
      work(share, shares);
      return Work{};
    });
    done.push_back(job.get_future());
    queue(std::move(job));
  }
  return done;
}

void ParallelWriter::queue(std::packaged_task<Work()> job) {
  {
    const std::lock_guard<std::mutex> lock(jobs_mutex_);
    jobs_.push_back(std::move(job));
  }
  jobs_waiting_.notify_one();
}

void ParallelWriter::write_oldest() {
  Work done = in_flight_.front().get();
  in_flight_.erase(in_flight_.begin());
  auto* planned = std::get_if<PlannedRecords>(&done.block);
  if (planned != nullptr && !planned->vouched) unvouched_ = true;
  // After a record that could not be copied or that the condition could not be told of, or a
  // planned run not vouched for, nothing more is written.
  if (not_copied_ == 0 && not_told_ == 0 && !unvouched_) {
    if (!done.text.empty()) write_held_header();
    out_.write_through(done.text);
    values_with_undefined_total_ += done.values_with_undefined;
    int64_t copied = -1;  // none: a block of copied values
    if (planned != nullptr) {
      copied = planned->copied;
      walk_->planned_run_taken(std::move(planned->run), done.numbers.data(), copied);
    } else if (const auto* numbered = std::get_if<NumberedRecords>(&done.block)) {
      copied = numbered->copied;
    }
    // The condition is asked of copied records alone, in order: one it could not be told of
    // comes before any record that could not be copied.
    if (done.not_told != 0)
      not_told_ = done.not_told;
    else if (copied >= 0 && copied < static_cast<int64_t>(done.numbers.size()))
      not_copied_ = done.numbers[static_cast<size_t>(copied)];
  }
  spare_.push_back(std::move(done));
}

}  // namespace vx::dump
