// A record writer that formats on several threads: the records it is given are copied into
// blocks, each block is formatted by a writer of its own on a worker thread, and the blocks'
// text goes to the output in the order the records came. The output is byte for byte that of
// one writer formatting every record in turn, because every format writes each record from that
// record alone.
//
// Only the walk (the engine) stays on the calling thread; the workers touch nothing but their
// copies of the records and their own writer, and, in a run of numbered records, the const
// copier of records and lister of planned runs that the engine shares between threads, and the
// const condition, which each worker asks through an asker of its own (record_condition.h).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/data/field_value.h"
#include "engine/data/record_condition.h"
#include "engine/data/record_runs.h"
#include "engine/export/record_writer.h"

namespace vx::dump {

class ParallelWriter final : public RecordWriter {
 public:
  // threads: the most blocks formatted at once (at least 2; 1 needs no parallel writer); twice
  // as many may be in flight.
  ParallelWriter(OutputFormat format, const ColumnSet& columns, const CodePage& code_page, OutputBuffer& out,
                 int threads);
  ~ParallelWriter() override;

  void write_header() override;
  // For a walk whose condition only the workers ask: the header is held back until the first
  // record accepted is written, or until write_held_header(), so that a walk that fails before
  // it has accepted a record writes nothing, as the filtered view then fails before the header.
  void hold_header();
  // Writes the header if it is still held.
  void write_held_header();
  // No record has been written since hold_header().
  bool header_held() const { return header_held_; }
  void write_record(const RecordView& record) override;
  void finish() override;
  // Summed over the writers of the blocks written (not of those formatted after a stop); read
  // after finish().
  int64_t values_with_undefined_bytes() const override { return values_with_undefined_total_; }

  // Enough records to keep a worker busy well past the cost of handing a block over, few enough
  // that the blocks in flight stay small: memory is bounded by the threads, not the table. A
  // planned run holds at most as many.
  static constexpr size_t records_per_block = 2048;

  // Where a run of numbered records stopped before the walk's end: the first record that could
  // not be copied, or the first the condition could not be told of (its evaluation failed);
  // 0 for none. Everything before that record is written, nothing from it on.
  struct Stop {
    int32_t not_copied = 0;
    int32_t not_told = 0;
  };

  // The fast way for a walk that needs nothing of the engine per record but the record numbers
  // (record_runs.h): writes the records in the order the walk gives their numbers, each copied by
  // `copier` and formatted on a worker, whose values the workers cut out by `values`. The
  // walk's planned runs come first, each listed on a worker by the walk's lister, as long as they
  // are vouched for; then the numbers the walk gives on this thread. With a condition, only the
  // records it accepts are written: each worker asks it through an asker of its own, of a copy
  // of the record.
  Stop write_numbered_records(uint16_t record_length, RecordValues values, RecordRuns& walk,
                              const RecordCopier& copier, const RecordCondition* condition = nullptr);

 private:
  // The kinds of block. Values copied from the walk on this thread: each record's key and values
  // back to back in the work's bytes.
  struct CopiedValues {
    struct Record {
      int32_t record_number;
      bool deleted;
      uint32_t key_length;
    };
    std::vector<Record> records;
    std::vector<uint32_t> value_lengths;  // per record, one per field column
  };
  // Whole records whose numbers this thread listed in the work's numbers; a worker copies them.
  struct NumberedRecords {
    int64_t copied = 0;  // the records the copier copied
  };
  // Whole records of a planned run: a worker lists their numbers, then copies them.
  struct PlannedRecords {
    std::unique_ptr<PlannedRun> run;
    bool vouched = false;  // the lister vouched for the numbers listed
    int64_t copied = 0;    // the records the copier copied
  };
  using Block = std::variant<CopiedValues, NumberedRecords, PlannedRecords>;
  // A block and the text formatted from it; both keep their memory from one use to the next.
  struct Work {
    Block block;
    std::vector<int32_t> numbers;  // of whole records
    std::string bytes;             // the copied values, or the whole records
    std::string text;
    int32_t not_told = 0;  // the record the condition could not be told of; the text stops before it
    int64_t values_with_undefined = 0;  // of the text
  };
  static constexpr uint32_t no_data = UINT32_MAX;  // the length of a value without data

  void format(Work& work) const;
  void format_copied_values(const CopiedValues& values, const Work& work, RecordWriter& writer) const;
  // Copies and formats the work's whole records: how many were copied.
  int64_t format_whole_records(Work& work, RecordWriter& writer) const;
  // The block being filled, as one of copied values.
  CopiedValues& filling_values();
  void send_block();
  // Queues the work's formatting for a worker, starting the workers with the first.
  void queue_formatting(Work work);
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
  int64_t values_with_undefined_total_ = 0;
  Work filling_;
  std::vector<std::future<Work>> in_flight_;  // oldest first: queued, being formatted, or done
  // The workers, all started with the first block, and the blocks waiting for one.
  std::vector<std::thread> workers_;
  std::mutex jobs_mutex_;
  std::condition_variable jobs_waiting_;
  std::deque<std::packaged_task<Work()>> jobs_;
  bool closing_ = false;
  std::vector<Work> spare_;   // written out, ready to be filled again
  std::optional<Work> held_;  // a walk's first block, until a second one starts the workers
  // Of whole records, during write_numbered_records. The workers use only the const copier
  // and lister; the walk is this thread's.
  RecordValues values_;
  uint16_t record_length_ = 0;
  RecordRuns* walk_ = nullptr;
  const RecordCopier* copier_ = nullptr;
  const RunLister* lister_ = nullptr;
  const RecordCondition* condition_ = nullptr;
  int32_t not_copied_ = 0;  // the record a worker could not copy; 0: none
  int32_t not_told_ = 0;    // the record the condition could not be told of; 0: none
  bool unvouched_ = false;  // a planned block was not vouched for
  bool header_held_ = false;
  std::string held_header_;
};

}  // namespace vx::dump
