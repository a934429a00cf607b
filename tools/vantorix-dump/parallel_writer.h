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
#include <functional>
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

  // Where each field column's value lies in a record: offset and length.
  struct Slice {
    uint16_t offset;
    uint16_t length;
  };
  // The fast way for a walk in record order with nothing to compute per record: whole records
  // as the file holds them, read by `read` into the block's memory a block at a time. read(first,
  // count, target) fills target with records first to first + count - 1 (record_length bytes
  // each) and answers how many whole records it holds; fewer than count ends the run. The
  // records' values are cut out by the workers. Answers the number of records written.
  int64_t write_record_run(int32_t first, int64_t count, uint16_t record_length, std::vector<Slice> slices,
                           const std::function<int64_t(int32_t, int64_t, std::string&)>& read);

 private:
  // The records of one block, copied: each record's key and values back to back in `bytes`.
  struct Block {
    struct Record {
      int32_t record_number;
      bool deleted;
      uint32_t key_length;
    };
    std::vector<Record> records;
    std::vector<uint32_t> value_lengths;  // per record, one per field column
    std::string bytes;
    // A run of whole records instead: raw_count records of raw_length bytes from raw_first.
    int32_t raw_first = 0;
    int64_t raw_count = 0;
    uint16_t raw_length = 0;
  };
  // A block and the text formatted from it; both keep their memory from one use to the next.
  struct Work {
    Block block;
    std::string text;
  };
  static constexpr size_t records_per_block = 8192;
  static constexpr uint32_t no_data = UINT32_MAX;  // the length of a value without data

  void format(Work& work) const;
  void send_block();
  void write_oldest();

  OutputFormat format_;
  int threads_;
  Work filling_;
  std::vector<std::future<Work>> in_flight_;  // oldest first
  std::vector<Work> spare_;                   // written out, ready to be filled again
  std::vector<Slice> slices_;                 // of a run of whole records
};

}  // namespace vx::dump
