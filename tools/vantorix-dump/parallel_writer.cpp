#include "tools/vantorix-dump/parallel_writer.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace vx::dump {

ParallelWriter::ParallelWriter(OutputFormat format, const ColumnSet& columns, const CodePage& code_page,
                               OutputBuffer& out, int threads)
    : RecordWriter(columns, code_page, out), format_(format), threads_(threads) {}

ParallelWriter::~ParallelWriter() {
  // A walk that stopped on an error leaves blocks being formatted: wait for them, drop their text.
  for (auto& block : in_flight_) block.wait();
}

void ParallelWriter::write_header() {
  make_record_writer(format_, columns_, code_page_, out_)->write_header();
}

void ParallelWriter::write_record(const RecordView& record) {
  filling_.block.records.push_back(
      {record.record_number, record.deleted, static_cast<uint32_t>(record.key.size())});
  filling_.block.bytes.append(record.key);
  for (std::string_view value : record.fields) {
    // A view without data (a memo field with no text) stays one: the formats tell it apart.
    filling_.block.value_lengths.push_back(value.data() == nullptr ? no_data
                                                                   : static_cast<uint32_t>(value.size()));
    filling_.block.bytes.append(value);
  }
  if (filling_.block.records.size() == records_per_block) send_block();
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
  const size_t field_count = columns_.fields.size();
  std::vector<std::string_view> values(field_count);
  if (block.source != nullptr) {
    const auto listed = static_cast<int64_t>(block.numbers.size());
    block.bytes.resize(static_cast<size_t>(listed * block.raw_length));
    block.raw_count = block.source->copy_records(block.numbers.data(), listed, block.bytes.data());
  }
  std::string_view bytes = block.bytes;
  if (block.raw_length != 0) {
    for (int64_t i = 0; i < block.raw_count; ++i) {
      const char* record = bytes.data() + i * block.raw_length;
      for (size_t f = 0; f < field_count; ++f) values[f] = {record + slices_[f].offset, slices_[f].length};
      const int32_t number = block.source != nullptr ? block.numbers[static_cast<size_t>(i)]
                                                     : static_cast<int32_t>(block.raw_first + i);
      writer->write_record(RecordView{number, record[0] == '*', std::string_view(), values});
    }
    text.text().swap(work.text);
    return;
  }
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

void ParallelWriter::send_block() {
  if (in_flight_.size() >= static_cast<size_t>(threads_)) write_oldest();
  in_flight_.push_back(std::async(std::launch::async, [this, work = std::move(filling_)]() mutable {
    format(work);
    return std::move(work);
  }));
  if (spare_.empty()) {
    filling_ = Work{};
  } else {
    filling_ = std::move(spare_.back());
    spare_.pop_back();
  }
  filling_.block.records.clear();
  filling_.block.value_lengths.clear();
  filling_.block.bytes.clear();
  filling_.block.raw_length = 0;
  filling_.block.numbers.clear();
  filling_.block.source = nullptr;
}

int64_t ParallelWriter::write_record_run(int32_t first, int64_t count, uint16_t record_length,
                                         std::vector<Slice> slices,
                                         const std::function<int64_t(int32_t, int64_t, std::string&)>& read) {
  if (!filling_.block.records.empty()) send_block();
  slices_ = std::move(slices);
  int64_t written = 0;
  while (written < count) {
    const int64_t wanted = std::min<int64_t>(records_per_block, count - written);
    Block& block = filling_.block;
    const int64_t got = read(static_cast<int32_t>(first + written), wanted, block.bytes);
    if (got <= 0) break;
    block.raw_first = static_cast<int32_t>(first + written);
    block.raw_count = got;
    block.raw_length = record_length;
    written += got;
    send_block();
    if (got < wanted) break;
  }
  return written;
}

int32_t ParallelWriter::write_numbered_records(uint16_t record_length, std::vector<Slice> slices,
                                               NumberedRecords& source) {
  if (!filling_.block.records.empty()) send_block();
  slices_ = std::move(slices);
  not_copied_ = 0;
  for (;;) {
    Block& block = filling_.block;
    block.numbers.resize(records_per_block);
    const int64_t got = source.next_numbers(block.numbers.data(), records_per_block);
    if (got <= 0) break;
    block.numbers.resize(static_cast<size_t>(got));
    block.raw_length = record_length;
    block.source = &source;
    send_block();
    // A block that could not be copied whole ends the run: the walk need not go on.
    if (got < static_cast<int64_t>(records_per_block) || not_copied_ != 0) break;
  }
  finish();
  return not_copied_;
}

void ParallelWriter::write_oldest() {
  Work done = in_flight_.front().get();
  in_flight_.erase(in_flight_.begin());
  // After a record that could not be copied nothing more is written.
  if (not_copied_ == 0) out_.write_through(done.text);
  const Block& block = done.block;
  if (not_copied_ == 0 && block.source != nullptr &&
      block.raw_count < static_cast<int64_t>(block.numbers.size()))
    not_copied_ = block.numbers[static_cast<size_t>(block.raw_count)];
  spare_.push_back(std::move(done));
}

}  // namespace vx::dump
