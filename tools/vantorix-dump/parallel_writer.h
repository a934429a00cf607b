// A record writer that formats on several threads: the records it is given are copied into
// blocks, each block is formatted by a writer of its own on a worker thread, and the blocks'
// text goes to the output in the order the records came. The output is byte for byte that of
// one writer formatting every record in turn, because every format writes each record from that
// record alone.
//
// Only the walk (the engine) stays on the calling thread; the workers touch nothing but their
// copies of the records and their own writer.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "tools/vantorix-dump/record_writer.h"

namespace vx::dump {

class ParallelWriter final : public RecordWriter {
 public:
  // threads: the most blocks formatted at once (at least 2; 1 needs no parallel writer).
  ParallelWriter(OutputFormat format, const ColumnSet& columns, const CodePage& code_page, OutputBuffer& out,
                 int threads);
  ~ParallelWriter() override;

  void write_header() override;
  void write_record(const RecordView& record) override;
  void finish() override;

 private:
  // The records of one block, copied: each record's values and key back to back in `bytes`.
  struct Block {
    struct Record {
      int32_t record_number;
      bool deleted;
      uint32_t key_length;
    };
    std::vector<Record> records;
    std::vector<uint32_t> value_lengths;  // per record, one per field column
    std::string bytes;
  };
  static constexpr size_t records_per_block = 8192;
  static constexpr uint32_t no_data = UINT32_MAX;  // the length of a value without data

  std::string format_block(const Block& block) const;
  void send_block();
  void write_oldest();

  OutputFormat format_;
  int threads_;
  Block filling_;
  std::vector<std::future<std::string>> in_flight_;  // oldest first
};

}  // namespace vx::dump
