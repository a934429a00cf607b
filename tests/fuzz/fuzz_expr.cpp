// Compiles arbitrary texts against the fields of test.dbf (or, by the first byte, of big.dbf, with
// its memo field, decimals and deleted records) and evaluates what compiles, in every form, on a
// record chosen by the first two bytes. Both tables are open, so qualified names (TEST->LAST,
// BIG->AMOUNT) reach either. Any crash, hang, out-of-range access or leak is a fault; reported
// errors are expected and cleared after each step.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/db_context.h"
#include "engine/base/error.h"
#include "engine/base/str.h"
#include "engine/data/data_file.h"
#include "engine/expr/expr.h"

namespace {

class QuietPresenter : public vx::MessagePresenter {
 public:
  bool show_message(std::string_view, bool) override { return true; }
  [[noreturn]] void end_program(std::string_view) override { std::abort(); }
};

struct Tables {
  Tables() {
    vx::set_message_presenter(&presenter);
    const std::string directory = std::string(VANTORIX_FIXTURES_DIR) + "/";
    if (test.open((directory + "test.dbf").c_str()) != 0 || big.open((directory + "big.dbf").c_str()) != 0)
      std::abort();
  }
  QuietPresenter presenter;
  vx::DbContext context;
  vx::DataFile test{&context};
  vx::DataFile big{&context};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static Tables tables;
  if (size < 2 || size > 8192) return 0;
  vx::DbContext& context = tables.context;
  vx::DataFile& data = (bytes[0] & 1) != 0 ? tables.big : tables.test;
  data.read_record(1 + ((bytes[0] >> 1) | (bytes[1] << 7)) % data.record_count());
  vx::swap_error_code(&context, 0);

  vx::Expr expr(data);
  expr.set_source(vx::StrLen(reinterpret_cast<const char*>(bytes + 2), static_cast<uint16_t>(size - 2)));
  if (expr.compile() != 0) {
    vx::swap_error_code(&context, 0);
    return 0;
  }
  vx::StrAlloc result(&context);
  expr.evaluate(result);
  vx::swap_error_code(&context, 0);
  expr.key_value(result);
  vx::swap_error_code(&context, 0);
  expr.text_value(result);
  vx::swap_error_code(&context, 0);
  expr.number_value();
  vx::swap_error_code(&context, 0);
  expr.true_value(result);
  vx::swap_error_code(&context, 0);
  return 0;
}
