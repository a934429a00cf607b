#include "engine/data/record_filter.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/base/error.h"
#include "engine/base/number_text.h"

namespace vx {

int16_t RecordFilter::ask() const {
  return predicate != nullptr ? predicate(predicate_arg) : res_keep_record;
}

int16_t RecordFilter::advance(int32_t direction) {
  int16_t answer = ask();
  while (answer == res_skip_record) {
    const int16_t moved = data_file->skip(direction);
    if (moved != 0) return moved;
    answer = ask();
  }
  return answer;
}

int16_t RecordFilter::end_of_file() {
  const int16_t end = data_file->go_eof();
  if (end != res_eof) return end;
  const int16_t answer = ask();
  return answer == res_keep_record || answer == res_skip_record ? res_eof : answer;
}

int16_t RecordFilter::top() {
  if (data_file == nullptr) return -1;
  const int16_t first = data_file->top();
  if (first != 0) return first;
  const int16_t answer = advance(+1);
  if (answer == res_keep_record) return 0;
  if (answer != res_eof) return answer;
  data_file->at_bof_ = 1;
  return end_of_file();
}

int16_t RecordFilter::bottom() {
  if (data_file == nullptr) return -1;
  const int16_t last = data_file->bottom();
  if (last != 0) return last;
  const int16_t answer = advance(-1);
  if (answer == res_keep_record) return 0;
  if (answer != res_bof) return answer;
  data_file->at_bof_ = 1;
  return end_of_file();
}

int16_t RecordFilter::skip(int32_t n) {
  if (data_file == nullptr || engine_context()->error_code != 0) return -1;
  const int32_t direction = n < 0 ? -1 : +1;
  const int64_t steps = std::llabs(static_cast<int64_t>(n));
  for (int64_t step = 0; step < steps; ++step) {
    const int32_t started_on = data_file->record_number();
    data_file->skip(direction);
    const int16_t answer = advance(direction);
    if (answer == res_keep_record) continue;
    if (answer != res_eof && answer != res_bof) return answer;
    if (direction > 0) return end_of_file();
    const int16_t back = data_file->go_reporting_past_end(started_on, 0);
    data_file->at_bof_ = 1;
    return back != 0 ? back : res_bof;
  }
  return 0;
}

int16_t RecordFilter::seek(const Str& text) {
  if (data_file == nullptr) return -1;
  const int16_t found = data_file->seek(text);
  if (found != 0 && found != res_after) return found;
  const int16_t answer = advance(+1);
  if (answer != res_keep_record) return answer;
  if (found != 0) return found;
  return key_matches(text);
}

int16_t RecordFilter::key_matches(const Str& text) {
  DataIndex* index = data_file->seek_index();
  if (index == nullptr) return res_no_tag;
  // The text is sought in key form (a number as its zero-filled key text, mirrored when it is
  // negative), so the record's key in that form must start with it, as the seek compared it.
  StrAlloc key(engine_context());
  if (index->record_key(key) < 0) return -1;
  const uint16_t sought_length = text.len();
  // A record key shorter than the text sought never matches.
  if (key.len() < sought_length) return res_after;
  return sought_length == 0 || std::memcmp(key.ptr(), text.ptr(), sought_length) == 0 ? int16_t{0}
                                                                                      : res_after;
}

}  // namespace vx
