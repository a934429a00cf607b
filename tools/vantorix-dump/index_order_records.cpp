#include "tools/vantorix-dump/index_order_records.h"

#include <algorithm>
#include <string>

#include "tools/vantorix-dump/check_file.h"

namespace vx::dump {

namespace {

// How many records ahead of the one being copied the processor is asked to load: their
// waits overlap instead of coming one after the other.
constexpr int64_t copy_ahead = 8;

}  // namespace

IndexOrderRecords::IndexOrderRecords(DataIndex& index, const DbContext& context, const RecordPlace& place,
                                     int32_t direction, int32_t first, int64_t limit)
    : index_(index),
      context_(context),
      place_(place),
      direction_(direction),
      first_(first),
      remaining_(limit) {
  // Without a map every record is read with a read call: slower, but the same records.
  map_.map(place.handle);
}

int32_t IndexOrderRecords::take_run(const int32_t* numbers, int32_t got) {
  if (context_.error_code != 0) {
    failed_ = true;
  } else if (got > 0 && !in_file(numbers[got - 1])) {
    index_.report_damage();
    failed_ = true;
    --got;
  }
  if (failed_) ended_ = true;
  return got;
}

int64_t IndexOrderRecords::next_numbers(int32_t* numbers, int64_t most) {
  int64_t handed = 0;
  if (first_ != 0 && remaining_ > 0 && most > 0) {
    numbers[handed++] = first_;
    first_ = 0;
    if (--remaining_ == 0) step_past_the_limit();
  }
  while (handed < most && remaining_ > 0 && !ended_) {
    const auto wanted = static_cast<int32_t>(std::min<int64_t>({most - handed, remaining_, INT32_MAX}));
    const int32_t written = index_.next_records(direction_, place_.records_in_file, numbers + handed, wanted);
    const int32_t taken = take_run(numbers + handed, written);
    handed += taken;
    remaining_ -= taken;
    if (ended_) break;
    if (written < wanted) {
      ended_ = true;
    } else if (remaining_ == 0) {
      step_past_the_limit();
    }
  }
  return handed;
}

void IndexOrderRecords::step_past_the_limit() {
  ended_ = true;
  int32_t next = 0;
  take_run(&next, index_.next_records(direction_, place_.records_in_file, &next, 1));
}

int64_t IndexOrderRecords::copy_records(const int32_t* numbers, int64_t count, char* target) const {
  const uint16_t length = place_.record_length;
  const auto offset_of = [&](int32_t record) {
    return place_.header_length + (static_cast<int64_t>(record) - 1) * length;
  };
  for (int64_t i = 0; i < std::min(count, copy_ahead); ++i) {
    if (map_.covers(offset_of(numbers[i]), length)) map_.prefetch(offset_of(numbers[i]), length);
  }
  for (int64_t i = 0; i < count; ++i, target += length) {
    if (i + copy_ahead < count) {
      const int64_t ahead = offset_of(numbers[i + copy_ahead]);
      if (map_.covers(ahead, length)) map_.prefetch(ahead, length);
    }
    const int64_t offset = offset_of(numbers[i]);
    if (map_.covers(offset, length) && map_.copy_out(offset, target, length) == FileMapping::Copy::done)
      continue;
    // A record the map cannot vouch for (the file may have been cut short) is read afresh.
    if (read_up_to(place_.handle, target, length, offset) != length) return i;
  }
  return count;
}

bool IndexOrderRecords::read_fails(int32_t record) const {
  std::string bytes(place_.record_length, '\0');
  return read_up_to(place_.handle, bytes.data(), bytes.size(),
                    place_.header_length + (static_cast<int64_t>(record) - 1) * place_.record_length) < 0;
}

}  // namespace vx::dump
