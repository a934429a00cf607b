// Opens arbitrary bytes as a memo file in each of its three layouts and reads memos at block
// numbers taken from the file itself, from the blocks of its first pages and from the ends of
// the block range. Any crash, hang, out-of-range access or leak is a fault; reported damage is
// expected and cleared after each step.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/db_context.h"
#include "engine/base/error.h"
#include "engine/data/memo_file.h"

namespace {

class QuietPresenter : public vx::MessagePresenter {
 public:
  bool show_message(std::string_view, bool) override { return true; }
  [[noreturn]] void end_program(std::string_view) override { std::abort(); }
};

// The file the bytes are written to, one per fuzzing process, in the working directory.
const std::string& memo_path() {
  static QuietPresenter presenter;
  static const std::string path = [] {
    vx::set_message_presenter(&presenter);
    return "VANTORIX-FUZZ-MEMO-" + std::to_string(getpid()) + ".DBT";
  }();
  static const bool removed_at_exit = std::atexit([] { std::remove(memo_path().c_str()); }) == 0;
  (void)removed_at_exit;
  return path;
}

bool write_memo(const uint8_t* bytes, size_t size) {
  std::FILE* file = std::fopen(memo_path().c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

void read_at(vx::MemoFile& memo, vx::DbContext& context, uint32_t block) {
  std::string text;
  memo.read(block, text);
  vx::swap_error_code(&context, 0);
  vx::MemoExtent extent;
  memo.locate(block, extent);
  vx::swap_error_code(&context, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!write_memo(data, size)) return 0;
  const vx::MemoFormat formats[] = {vx::MemoFormat::dbase3, vx::MemoFormat::dbase4, vx::MemoFormat::foxpro};
  for (vx::MemoFormat format : formats) {
    vx::DbContext context;
    vx::MemoFile memo(&context);
    if (memo.open(memo_path().c_str(), format, size % 2 == 1) != 0) {
      vx::swap_error_code(&context, 0);
      continue;
    }
    // The block numbers a damaged table would name: the file's own words, ...
    for (size_t at = 0; at + 4 <= size && at < 256; at += 4) {
      uint32_t word;
      std::memcpy(&word, data + at, sizeof word);
      read_at(memo, context, word);
      read_at(memo, context,
              static_cast<uint32_t>(
                  memo.block_of(std::string_view(reinterpret_cast<const char*>(data + at), 4))));
    }
    // ... the first blocks, and the ends of the range.
    for (uint32_t block = 0; block < 40; ++block) read_at(memo, context, block);
    const uint32_t last = static_cast<uint32_t>(size / memo.block_size());
    for (uint32_t block : {last, last + 1, UINT32_MAX / memo.block_size(), UINT32_MAX})
      read_at(memo, context, block);
    memo.close();
    vx::swap_error_code(&context, 0);
  }
  return 0;
}
