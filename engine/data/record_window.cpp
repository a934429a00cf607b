#include "engine/data/record_window.h"

#include "engine/base/global_block.h"

namespace vx {

bool RecordWindow::prepare(uint16_t record_length) {
  release();
  record_length_ = record_length;
  records_per_window_ = record_length > 0 ? window_bytes / record_length : 0;
  if (records_per_window_ == 0) return true;
  block_ = static_cast<char*>(global_alloc_block(window_bytes));
  return block_ != nullptr;
}

void RecordWindow::release() {
  if (block_ != nullptr) global_free_block(block_);
  block_ = nullptr;
  records_per_window_ = 0;
  count_ = 0;
}

int16_t RecordWindow::fill(DiskFile& file, int32_t n, int64_t offset, uint16_t& arrived) {
  count_ = 0;
  StrLen view(block_, static_cast<uint16_t>(records_per_window_ * record_length_));
  arrived = view.length;
  const int16_t read = file.read_up_to(offset, view, arrived);
  if (read != 0) return read;
  first_ = n;
  count_ = arrived / record_length_;
  return 0;
}

}  // namespace vx
