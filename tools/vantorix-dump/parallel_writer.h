// A record writer that formats on several threads: the records it is given are copied into
// blocks, each block is formatted by a writer of its own on a worker thread, and the blocks'
// text goes to the output in the order the records came. The output is byte for byte that of
// one writer formatting every record in turn, because every format writes each record from that
// record alone.
//
// Only the walk (the engine) stays on the calling thread; the workers touch nothing but their
// copies of the records and their own writer, and, in a run of numbered records, the source's
// copying of records, which is made to be called from several threads at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/vantorix-dump/record_writer.h"

namespace vx::dump {

class ParallelWriter final : public RecordWriter {
 public:
  // threads: the most blocks formatted at once (at least 2; 1 needs no parallel writer); twice
  // as many may be in flight.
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
  // Where the whole records of a walk that needs nothing of the engine per record but the
  // record numbers come from (record order, an index's order).
  class NumberedRecords {
   public:
    // What a worker needs to list the numbers of one block itself.
    class Plan {
     public:
      virtual ~Plan() = default;
    };
    virtual ~NumberedRecords() = default;
    // On the calling thread, before any next_numbers: the plan of the next block whose numbers a
    // worker lists, or none when no more blocks are planned.
    virtual std::unique_ptr<Plan> plan_block() { return nullptr; }
    // On the workers, several at a time: the numbers of a planned block's records, in order.
    // False when the source cannot vouch for them: that block and every planned block after it
    // are dropped unwritten, and next_numbers goes on after the last one written.
    virtual bool list_numbers(const Plan&, std::vector<int32_t>&) const { return false; }
    // On the calling thread, in order: the records of a planned block that were written.
    virtual void planned_block_written(const int32_t*, int64_t) {}
    // On the calling thread: writes the numbers of the next records to write, at most `most`;
    // fewer ends the run after them.
    virtual int64_t next_numbers(int32_t* numbers, int64_t most) = 0;
    // On the workers, several at a time: copies those records into target, record_length bytes
    // each, and answers how many it copied; fewer ends the run after them.
    virtual int64_t copy_records(const int32_t* numbers, int64_t count, char* target) const = 0;
    // On the workers, all at once before the run: prepares one share of `shares` of what the
    // copies will read (maps in the pages of a map).
    virtual void map_in_share(int, int) const {}
    // On the workers, all at once after the run: lets go of one share of `shares` of what the
    // copies have held in memory (the pages of a map), which the source would let go of alone.
    virtual void let_go_share(int, int) const {}
  };
  // Enough records to keep a worker busy well past the cost of handing a block over, few enough
  // that the blocks in flight stay small: memory is bounded by the threads, not the table. A
  // planned block holds at most as many.
  static constexpr size_t records_per_block = 2048;

  // The fast way for such a walk: writes the records in the order their numbers come, each
  // copied and formatted on a worker, whose values the workers cut out by the slices. Answers
  // the number of the first record that could not be copied, or 0 when there was none:
  // everything before it is written, nothing after.
  int32_t write_numbered_records(uint16_t record_length, std::vector<Slice> slices, NumberedRecords& source);

 private:
  // The records of one block: copied from the walk, each record's key and values back to back
  // in `bytes`; or whole records, listed by number and copied by the workers from the source.
  struct Block {
    struct Record {
      int32_t record_number;
      bool deleted;
      uint32_t key_length;
    };
    std::vector<Record> records;
    std::vector<uint32_t> value_lengths;  // per record, one per field column
    std::string bytes;
    std::vector<int32_t> numbers;                 // of whole records
    NumberedRecords* source = nullptr;            // copies them; none in a block of copied values
    std::unique_ptr<NumberedRecords::Plan> plan;  // of a block whose numbers a worker lists
    bool vouched = false;                         // the source vouched for the numbers listed
    int64_t copied = 0;                           // whole records the source copied
  };
  // A block and the text formatted from it; both keep their memory from one use to the next.
  struct Work {
    Block block;
    std::string text;
  };
  static constexpr uint32_t no_data = UINT32_MAX;  // the length of a value without data

  void format(Work& work) const;
  void format_whole_records(Block& block, RecordWriter& writer) const;
  void send_block();
  void write_oldest();
  // A worker's life: the blocks sent, in turn, until the writer closes.
  void work_on_blocks();
  void start_workers();
  // Hands a job to the next worker free.
  void queue(std::packaged_task<Work()> job);
  // Queues a job for each worker's turn: work(share, shares) for every share of threads_
  // shares, each with a copy of the work. Whatever the work refers to must outlive the jobs:
  // wait for them.
  std::vector<std::future<Work>> on_every_worker(const std::function<void(int share, int shares)>& work);

  OutputFormat format_;
  int threads_;
  Work filling_;
  std::vector<std::future<Work>> in_flight_;  // oldest first: queued, being formatted, or done
  // The workers, all started with the first block, and the blocks waiting for one.
  std::vector<std::thread> workers_;
  std::mutex jobs_mutex_;
  std::condition_variable jobs_waiting_;
  std::deque<std::packaged_task<Work()>> jobs_;
  bool closing_ = false;
  std::vector<Work> spare_;     // written out, ready to be filled again
  std::vector<Slice> slices_;   // of whole records
  uint16_t record_length_ = 0;  // of whole records
  int32_t not_copied_ = 0;      // the record a worker could not copy; 0: none
  bool unvouched_ = false;      // a planned block was not vouched for
};

}  // namespace vx::dump
