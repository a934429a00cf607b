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

void ParallelWriter::write_record(const RecordView& record) {
  Block& block = filling_.block;
  if (block.records.empty()) block.bytes.clear();
  block.records.push_back({record.record_number, record.deleted, static_cast<uint32_t>(record.key.size())});
  block.bytes.append(record.key);
  for (std::string_view value : record.fields) {
    // A view without data (a memo field with no text) stays one: the formats tell it apart.
    block.value_lengths.push_back(value.data() == nullptr ? no_data : static_cast<uint32_t>(value.size()));
    block.bytes.append(value);
  }
  if (block.records.size() == records_per_block) send_block();
}

void ParallelWriter::finish() {
  if (!filling_.block.records.empty()) send_block();
  while (!in_flight_.empty()) write_oldest();
}

void ParallelWriter::format(Work& work) const {
  OutputBuffer text(OutputBuffer::in_memory);
  text.text().swap(work.text);
  text.text().clear();
  std::unique_ptr<RecordWriter> writer = make_record_writer(format_, columns_, code_page_, text);
  Block& block = work.block;
  if (block.source != nullptr) {
    format_whole_records(block, *writer);
    text.text().swap(work.text);
    return;
  }
  const size_t field_count = columns_.fields.size();
  std::vector<std::string_view> values(field_count);
  std::string_view bytes = block.bytes;
  size_t value = 0;
  for (const Block::Record& record : block.records) {
    const std::string_view key = bytes.substr(0, record.key_length);
    bytes.remove_prefix(record.key_length);
    for (size_t i = 0; i < field_count; ++i, ++value) {
      const uint32_t length = block.value_lengths[value];
      values[i] = length == no_data ? std::string_view() : bytes.substr(0, length);
      if (length != no_data) bytes.remove_prefix(length);
    }
    writer->write_record(RecordView{record.record_number, record.deleted, key, values});
  }
  text.text().swap(work.text);
}

void ParallelWriter::format_whole_records(Block& block, RecordWriter& writer) const {
  if (block.plan != nullptr) {
    block.vouched = block.source->list_numbers(*block.plan, block.numbers);
    if (!block.vouched) {
      block.copied = 0;
      return;
    }
  }
  const size_t listed = block.numbers.size();
  // Grown, never shrunk: the bytes of a block that is used again are not cleared first.
  // Room for a whole block at once: a string grown a little at a time doubles its room.
  if (block.bytes.capacity() < records_per_block * record_length_)
    block.bytes.reserve(records_per_block * record_length_);
  if (block.bytes.size() < listed * record_length_) block.bytes.resize(listed * record_length_);
  block.copied =
      block.source->copy_records(block.numbers.data(), static_cast<int64_t>(listed), block.bytes.data());
  std::vector<std::string_view> values(slices_.size());
  for (int64_t i = 0; i < block.copied; ++i) {
    const char* record = block.bytes.data() + i * record_length_;
    for (size_t f = 0; f < slices_.size(); ++f) values[f] = {record + slices_[f].offset, slices_[f].length};
    writer.write_record(
        RecordView{block.numbers[static_cast<size_t>(i)], record[0] == '*', std::string_view(), values});
  }
}

void ParallelWriter::send_block() {
  // Formatted blocks go out as soon as their turn comes; the walk waits only while twice as
  // many blocks as threads are in flight, so that a worker done early finds the next one queued.
  while (!in_flight_.empty() &&
         in_flight_.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    write_oldest();
  if (in_flight_.size() >= 2 * static_cast<size_t>(threads_)) write_oldest();
  std::packaged_task<Work()> job([this, work = std::move(filling_)]() mutable {
    format(work);
    return std::move(work);
  });
  in_flight_.push_back(job.get_future());
  queue(std::move(job));
  start_workers();
  if (spare_.empty()) {
    filling_ = Work{};
  } else {
    filling_ = std::move(spare_.back());
    spare_.pop_back();
  }
  filling_.block.records.clear();
  filling_.block.value_lengths.clear();
  filling_.block.numbers.clear();
  filling_.block.source = nullptr;
  filling_.block.plan.reset();
}

int32_t ParallelWriter::write_numbered_records(uint16_t record_length, std::vector<Slice> slices,
                                               NumberedRecords& source) {
  if (!filling_.block.records.empty()) send_block();
  slices_ = std::move(slices);
  record_length_ = record_length;
  not_copied_ = 0;
  unvouched_ = false;
  // A walk that goes all over the table maps its pages in cheaply first, a share on every worker,
  // while this thread plans; the blocks come after those shares in each worker's turn.
  start_workers();
  std::vector<std::future<Work>> mapped_in =
      on_every_worker([&source](int share, int shares) { source.map_in_share(share, shares); });
  // Planned blocks first, as long as the source plans them and vouches for them. The blocks
  // still in flight when one is not vouched for are dropped, so all of them are written before
  // the source goes on with numbers of its own.
  while (!unvouched_ && not_copied_ == 0) {
    std::unique_ptr<NumberedRecords::Plan> plan = source.plan_block();
    if (plan == nullptr) break;
    filling_.block.plan = std::move(plan);
    filling_.block.source = &source;
    send_block();
  }
  while (!in_flight_.empty()) write_oldest();
  unvouched_ = false;
  while (not_copied_ == 0) {
    Block& block = filling_.block;
    block.numbers.resize(records_per_block);
    const int64_t got = source.next_numbers(block.numbers.data(), records_per_block);
    if (got <= 0) break;
    block.numbers.resize(static_cast<size_t>(got));
    block.source = &source;
    send_block();
    // A block that could not be copied whole ends the run: the walk need not go on.
    if (got < static_cast<int64_t>(records_per_block)) break;
  }
  finish();
  for (auto& share : mapped_in) share.wait();
  // Letting go of a map's pages costs a few hundred nanoseconds a page, too much for one thread
  // when a walk has read all over a large table: every worker lets go of a share.
  for (auto& share :
       on_every_worker([&source](int share, int shares) { source.let_go_share(share, shares); }))
    share.wait();
  return not_copied_;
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
  Block& block = done.block;
  if (block.plan != nullptr && !block.vouched) unvouched_ = true;
  // After a record that could not be copied, or a planned block not vouched for, nothing more
  // is written.
  if (not_copied_ == 0 && !unvouched_) {
    out_.write_through(done.text);
    if (block.plan != nullptr) block.source->planned_block_written(block.numbers.data(), block.copied);
    if (block.source != nullptr && block.copied < static_cast<int64_t>(block.numbers.size()))
      not_copied_ = block.numbers[static_cast<size_t>(block.copied)];
  }
  spare_.push_back(std::move(done));
}

}  // namespace vx::dump
