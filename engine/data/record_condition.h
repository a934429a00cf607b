// A condition on a table's records that threads ask about copies of records: the workers of a
// walk sift the records they were handed, each of its own copies, as many at once as there are
// workers.
//
// Threading: the condition is const and shared by every thread; each thread asks through an
// Asker of its own, which holds that thread's working state and is made, used and destroyed
// on that thread alone.
#pragma once

#include <cstdint>
#include <memory>

namespace vx {

class RecordCondition {
 public:
  enum class Answer : uint8_t {
    accepted,
    rejected,
    // The condition cannot be told of the record: its evaluation failed. Nothing is said on
    // the asking thread; the engine's own evaluation of that record, on the thread that owns
    // the data file, fails the same way and reports why.
    failed,
  };

  class Asker {
   public:
    virtual ~Asker() = default;
    // record: a whole record of the table (its record_length bytes, the deletion flag first);
    // number: its record number.
    virtual Answer ask(const char* record, int32_t number) = 0;
  };

  virtual ~RecordCondition() = default;
  virtual std::unique_ptr<Asker> make_asker() const = 0;
};

}  // namespace vx
