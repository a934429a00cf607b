// Feeds arbitrary bytes to the number readers and layouts and to the string
// operations: none may read or write outside its text or its width, and the
// quick number conversions give what the full ones give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/db_context.h"
#include "engine/base/error.h"
#include "engine/base/number_text.h"
#include "engine/base/str.h"

namespace {

constexpr char guard = '\x5a';

// Out of Memory for strings of 32768 characters and more is expected here.
class QuietPresenter : public vx::MessagePresenter {
 public:
  bool show_message(std::string_view, bool) override { return true; }
  [[noreturn]] void end_program(std::string_view) override { std::abort(); }
};

// Lays out a number in a buffer with guard bytes after the width.
template <class Layout>
void check_layout(int width, Layout layout) {
  std::vector<char> buffer(static_cast<std::size_t>(width) + 8, guard);
  layout(buffer.data());
  for (std::size_t i = static_cast<std::size_t>(width); i < buffer.size(); ++i)
    if (buffer[i] != guard) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 12) return 0;
  const auto* text = reinterpret_cast<const char*>(data + 12);
  const auto text_size = static_cast<uint16_t>(size - 12 > 65535 ? 65535 : size - 12);

  vx::text_to_long(text, text_size);
  const double read = vx::text_to_double(text, text_size);
  const double read_exactly = vx::text_to_double_exact(text, text_size);
  if (std::memcmp(&read, &read_exactly, sizeof read) != 0) std::abort();

  double x;
  std::memcpy(&x, data, sizeof x);
  const int width = data[8] % 64;
  const auto decimals = static_cast<int16_t>(static_cast<int8_t>(data[9]));
  check_layout(width,
               [&](char* buffer) { vx::double_to_text(x, buffer, static_cast<int16_t>(width), decimals); });
  char laid_out[64], laid_out_exactly[64];
  vx::double_to_text(x, laid_out, static_cast<int16_t>(width), decimals);
  vx::double_to_text_exact(x, laid_out_exactly, static_cast<int16_t>(width), decimals);
  if (std::memcmp(laid_out, laid_out_exactly, static_cast<std::size_t>(width)) != 0) std::abort();
  int32_t value;
  std::memcpy(&value, data, sizeof value);
  const int signed_width = static_cast<int8_t>(data[10]) % 16;
  check_layout(std::abs(signed_width),
               [&](char* buffer) { vx::format_long(value, buffer, static_cast<int16_t>(signed_width)); });

  // String operations between pieces of the text, into a fixed and a growable string.
  const uint16_t split = text_size == 0 ? 0 : static_cast<uint16_t>(data[11] % (text_size + 1));
  const vx::StrLen left(text, split);
  const vx::StrLen right(text + split, static_cast<uint16_t>(text_size - split));
  static QuietPresenter quiet;
  vx::set_message_presenter(&quiet);
  vx::DbContext context;
  vx::Str255 fixed;
  vx::StrAlloc growable(&context);
  for (vx::Str* target : {static_cast<vx::Str*>(&fixed), static_cast<vx::Str*>(&growable)}) {
    target->assign(left);
    target->insert(right, static_cast<uint16_t>(data[8]));
    target->replace(left, static_cast<uint16_t>(data[9]));
    target->find(right);
    target->substr(data[10], data[11]);
    (void)(*target < right);
    target->trim();
    target->upper();
    vx::swap_error_code(&context, 0);  // an empty string cannot grow for its NUL while an error is pending
    target->null_ensure();
    target->long_value();
    target->double_value();
  }
  return 0;
}
