#include "engine/index/memory_order.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <queue>
#include <thread>

#include "engine/base/error.h"
#include "engine/base/processors.h"
#include "engine/data/field.h"
#include "engine/data/field_value.h"
#include "engine/data/indexed_data_file.h"
#include "engine/data/typed_value.h"

namespace vx {

namespace {

constexpr size_t number_key_width = 16;
// How often the reading loop looks at the cancel flag and tells its progress.
constexpr int32_t records_per_check = 4096;

// The key of a double: its bits, the sign bit flipped for a positive number and every bit for
// a negative one, as 16 upper-case hex digits, so that the keys compare as the numbers do, hold
// no zero byte and stand above the blank key (all "0").
void put_number_key(double value, char* out) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  bits = (bits & (uint64_t{1} << 63)) != 0 ? ~bits : bits | (uint64_t{1} << 63);
  if (bits == 0) bits = 1;  // a negative NaN would meet the blank key
  constexpr char hex[] = "0123456789ABCDEF";
  for (int i = 15; i >= 0; --i) {
    out[i] = hex[bits & 0xF];
    bits >>= 4;
  }
}

// A number key as put_number_key writes it: 16 upper-case hex digits.
bool is_number_key(std::string_view text) {
  return text.size() == number_key_width &&
         text.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

bool is_number(const Field& field) { return kind_of(field.codec) == ValueKind::number; }

// A record's place in the sort: the first 8 key bytes as a number, then the record.
struct SortPair {
  uint64_t prefix;
  uint32_t record;
};

uint64_t prefix_of(const char* key, size_t width) {
  uint64_t prefix = 0;
  for (size_t i = 0; i < 8; ++i) {
    prefix = (prefix << 8) | (i < width ? static_cast<unsigned char>(key[i]) : 0U);
  }
  return prefix;
}

}  // namespace

MemoryOrder::~MemoryOrder() { close(); }

bool MemoryOrder::orders_type(const Field& field) {
  switch (field.codec) {
    case FieldCodec::text:
    case FieldCodec::logical:
    case FieldCodec::date:
      return true;
    default:
      return is_number(field) && field.type != 'M';
  }
}

void MemoryOrder::key_of_current(char* out) const {
  const Field* field = data_->field(field_);
  if (kind_ != 'N') {
    std::memcpy(out, field->ptr(), key_width_);
    return;
  }
  std::memset(out, '0', key_width_);
  const std::string_view value = field_value(*field, NullStyle::shown);
  if (value.data() == nullptr) return;
  std::string text;
  if (!append_number_text(field->codec, value, text)) text.assign(value);
  const std::optional<double> number = typed_number(text);
  if (number) put_number_key(*number, out);
}

int16_t MemoryOrder::build(IndexedDataFile& data, int16_t field_number, bool descending,
                           const std::atomic<bool>* cancel, std::atomic<int64_t>* done, int threads) {
  close();
  data_ = &data;
  field_ = field_number;
  descending_ = descending;
  keys_.clear();
  order_.clear();
  position_ = -1;
  const Field* field = field_number >= 1 && field_number <= data.field_count() ? data.field(field_number) : nullptr;
  if (field == nullptr || !orders_type(*field)) return refused_type;
  kind_ = is_number(*field) ? 'N' : 'C';
  key_width_ = kind_ == 'N' ? number_key_width : field->len();
  if (key_width_ == 0) return refused_type;

  DbContext* context = data.context;
  const int32_t count = data.record_count();
  if (count < 0 || context->error_code != 0) return -1;
  keys_.resize(size_t{static_cast<uint32_t>(count)} * key_width_);
  std::vector<SortPair> pairs(static_cast<size_t>(count));
  for (int32_t r = 1; r <= count; ++r) {
    if (r % records_per_check == 0) {
      if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) return cancelled;
      if (done != nullptr) done->store(r, std::memory_order_relaxed);
    }
    if (data.go(r) != 0) return -1;
    char* key = keys_.data() + size_t{static_cast<uint32_t>(r - 1)} * key_width_;
    key_of_current(key);
    pairs[static_cast<size_t>(r - 1)] = SortPair{prefix_of(key, key_width_), static_cast<uint32_t>(r)};
  }
  if (done != nullptr) done->store(count, std::memory_order_relaxed);

  // Prefixes first; whole keys only on a tie; equal keys by record number in either direction.
  const auto before = [this](const SortPair& a, const SortPair& b) {
    if (a.prefix != b.prefix) return descending_ ? a.prefix > b.prefix : a.prefix < b.prefix;
    if (key_width_ > 8) {
      const int c = std::memcmp(key_at(a.record) + 8, key_at(b.record) + 8, key_width_ - 8);
      if (c != 0) return descending_ ? c > 0 : c < 0;
    }
    return a.record < b.record;
  };
  const size_t n = pairs.size();
  size_t parts = threads > 0 ? static_cast<size_t>(threads) : static_cast<size_t>(usable_processors());
  parts = std::clamp<size_t>(parts, 1, std::max<size_t>(1, n / 16384));
  std::vector<size_t> bounds(parts + 1);
  for (size_t p = 0; p <= parts; ++p) bounds[p] = n * p / parts;
  {
    std::vector<std::thread> workers;
    for (size_t p = 1; p < parts; ++p) {
      workers.emplace_back([&, p] { std::sort(pairs.begin() + bounds[p], pairs.begin() + bounds[p + 1], before); });
    }
    std::sort(pairs.begin() + bounds[0], pairs.begin() + bounds[1], before);
    for (std::thread& worker : workers) worker.join();
  }
  if (cancel != nullptr && cancel->load()) return cancelled;

  // The sorted parts merged straight into the order, the smallest head first.
  order_.reserve(n);
  const auto after = [&](size_t a, size_t b) { return before(pairs[b], pairs[a]); };
  std::priority_queue<size_t, std::vector<size_t>, decltype(after)> heads(after);
  for (size_t p = 0; p < parts; ++p) {
    if (bounds[p] < bounds[p + 1]) heads.push(bounds[p]);
  }
  while (!heads.empty()) {
    const size_t at = heads.top();
    heads.pop();
    order_.push_back(pairs[at].record);
    // The part the entry came from, by the bounds.
    const size_t part = static_cast<size_t>(std::upper_bound(bounds.begin(), bounds.end(), at) - bounds.begin()) - 1;
    if (at + 1 < bounds[part + 1]) heads.push(at + 1);
    if (done != nullptr && (order_.size() & 0xFFFF) == 0)
      done->store(count + static_cast<int64_t>(order_.size()), std::memory_order_relaxed);
  }
  if (done != nullptr) done->store(int64_t{count} * 2, std::memory_order_relaxed);
  return 0;
}

void MemoryOrder::attach(IndexedDataFile& data) {
  close();
  data_ = &data;
  data_->indexes.add(this);
  data_->select_index(this);
  attached_ = true;
  position_ = -1;
}

void MemoryOrder::close() {
  if (attached_ && data_ != nullptr) data_->indexes.remove(this);
  attached_ = false;
}

int16_t MemoryOrder::lock_index() { return data_ != nullptr && data_->context->error_code != 0 ? -1 : 0; }

int16_t MemoryOrder::top_entry() {
  if (lock_index() != 0) return -1;
  position_ = 0;
  return 0;
}

int16_t MemoryOrder::bottom_entry() {
  if (lock_index() != 0) return -1;
  position_ = order_.empty() ? 0 : static_cast<int64_t>(order_.size()) - 1;
  return 0;
}

int16_t MemoryOrder::past_last() { return position_ >= static_cast<int64_t>(order_.size()) ? 1 : 0; }

int32_t MemoryOrder::entry_record() {
  if (position_ < 0) return -2;
  if (past_last() != 0) return 0;
  return static_cast<int32_t>(order_[static_cast<size_t>(position_)]);
}

int32_t MemoryOrder::skip_entries(int32_t n) {
  if (lock_index() != 0) return 0;
  if (position_ < 0) position_ = 0;
  const auto size = static_cast<int64_t>(order_.size());
  if (size == 0) return 0;
  const int64_t from = std::min(position_, size - 1);
  const int64_t target = std::clamp<int64_t>(int64_t{from} + n, 0, size - 1);
  // Forward past the last entry stands past it, as an index does.
  position_ = n > 0 && from + n > size - 1 ? size : target;
  return static_cast<int32_t>(target - from);
}

int32_t MemoryOrder::records_ahead(int32_t, int32_t*) { return 0; }

int32_t MemoryOrder::next_records(int32_t direction, int32_t highest_record, int32_t* records, int32_t most) {
  int32_t written = 0;
  while (written < most) {
    if (skip_entries(direction) != direction) break;
    const int32_t record = entry_record();
    records[written++] = record;
    if (record < 1 || record > highest_record) break;
  }
  return written;
}

int MemoryOrder::compare_with_entry(const char* key, size_t length, size_t entry) const {
  const int c = std::memcmp(key_at(order_[entry]), key, std::min(length, key_width_));
  return descending_ ? -c : c;
}

int16_t MemoryOrder::seek_key(const Str& key) {
  if (lock_index() != 0) return -1;
  const size_t length = key.len();
  size_t low = 0;
  size_t high = order_.size();
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (compare_with_entry(key.ptr(), length, middle) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  position_ = static_cast<int64_t>(low);
  if (low < order_.size() && compare_with_entry(key.ptr(), length, low) == 0) return 0;
  return res_after;
}

int16_t MemoryOrder::seek_entry(const Str& key, int32_t record_number) {
  const int16_t found = seek_key(key);
  if (found < 0) return -1;
  const size_t length = key.len();
  for (auto at = static_cast<size_t>(position_); at < order_.size(); ++at) {
    if (compare_with_entry(key.ptr(), length, at) != 0) break;
    if (order_[at] == static_cast<uint32_t>(record_number)) {
      position_ = static_cast<int64_t>(at);
      return 0;
    }
  }
  return 1;
}

char MemoryOrder::key_type() { return 'C'; }

int16_t MemoryOrder::record_key(Str& target) {
  if (data_ == nullptr) return -1;
  if (target.set_len_max(static_cast<uint16_t>(key_width_)) < 0) return -1;
  target.set_len(static_cast<uint16_t>(key_width_));
  key_of_current(target.ptr());
  return 'C';
}

int16_t MemoryOrder::report_damage() {
  return report_error(data_->context, err_tag_entry, "In-memory order:", "a record is not in it");
}

void MemoryOrder::text_to_key(Str& target, const Str& text) {
  std::string key;
  const Field* field = data_ != nullptr ? data_->field(field_) : nullptr;
  if (kind_ == 'N' && is_number_key(text.view())) {
    key.assign(text.view());  // in key form already
  } else if (kind_ == 'N') {
    const std::optional<double> number = typed_number(text.view());
    key.assign(number_key_width, '0');
    if (number) put_number_key(*number, key.data());
  } else if (field != nullptr && field->codec == FieldCodec::date) {
    key = seek_key_text(text.view(), 'd', 8, 0);
  } else {
    key.assign(text.view());
  }
  if (key.size() > target.len_max() && target.set_len_max(static_cast<uint16_t>(key.size())) < 0)
    key.resize(target.len_max());
  target.set_len(static_cast<uint16_t>(key.size()));
  std::memcpy(target.ptr(), key.data(), key.size());
}

int16_t MemoryOrder::flush_index() { return 0; }

int16_t MemoryOrder::close_with_data_file() {
  close();
  return 0;
}

}  // namespace vx
