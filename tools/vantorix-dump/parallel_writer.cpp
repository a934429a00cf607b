#include "tools/vantorix-dump/parallel_writer.h"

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
  filling_.records.push_back(
      {record.record_number, record.deleted, static_cast<uint32_t>(record.key.size())});
  filling_.bytes.append(record.key);
  for (std::string_view value : record.fields) {
    // A view without data (a memo field with no text) stays one: the formats tell it apart.
    filling_.value_lengths.push_back(value.data() == nullptr ? no_data : static_cast<uint32_t>(value.size()));
    filling_.bytes.append(value);
  }
  if (filling_.records.size() == records_per_block) send_block();
}

void ParallelWriter::finish() {
  if (!filling_.records.empty()) send_block();
  while (!in_flight_.empty()) write_oldest();
}

std::string ParallelWriter::format_block(const Block& block) const {
  OutputBuffer text(OutputBuffer::in_memory);
  std::unique_ptr<RecordWriter> writer = make_record_writer(format_, columns_, code_page_, text);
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
  return std::move(text.text());
}

void ParallelWriter::send_block() {
  if (in_flight_.size() >= static_cast<size_t>(threads_)) write_oldest();
  in_flight_.push_back(
      std::async(std::launch::async, [this, block = std::move(filling_)] { return format_block(block); }));
  filling_ = Block{};
  filling_.records.reserve(records_per_block);
}

void ParallelWriter::write_oldest() {
  std::string text = in_flight_.front().get();
  in_flight_.erase(in_flight_.begin());
  out_.text().append(text);
  out_.record_done();
}

}  // namespace vx::dump
