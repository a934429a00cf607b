/*
 * Turns a condition's text into a compiled expression whose value must be a logical, and words any
 * failure as a position, a cause and what was expected there. Compilation must succeed before
 * records are tested. The compiled program is then run in two ways: the predicate evaluates it on
 * the data file's current record, with the expression's own context and a result string kept
 * between calls, while an asker runs it on record copies with a context and value room of its own.
 */
#include "engine/expr/expr_condition.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/db_context.h"
#include "engine/base/error.h"
#include "engine/data/data_file.h"
#include "engine/expr/op_table.h"

namespace vx {

namespace {

// Keeps the engine's messages of one compilation instead of showing them.
class HeldMessage final : public ScopedMessagePresenter {
 public:
  bool show_message(std::string_view, bool) override { return true; }
};

const char* type_in_words(int16_t type) {
  switch (type) {
    case type_char:
      return "a text";
    case type_logical:
      return "a logical";
    case type_date:
    case type_date_text:
      return "a date";
    case type_number:
    case type_num_text:
      return "a number";
    default:
      return "a value";
  }
}

std::string quoted_name(const OpEntry& entry) { return std::string("\"") + entry.name + "\""; }

// The argument types of every overload of the row's operator or function: "a number and a
// number, a text and a text or a date and a date for \">\"".
std::string overloads_in_words(int16_t row) {
  const int16_t group = op_table[row].group;
  // The row given may be any overload, so the walk goes back to the first one; this relies on the
  // rows of a group lying next to each other.
  int16_t first = row;
  while (first > row_first_word && op_table[first - 1].group == group) --first;
  // A date field read as text or as a day is one overload for a person: the words say it once.
  std::vector<std::string> overloads;
  for (int16_t r = first; op_table[r].group == group; ++r) {
    const OpEntry& entry = op_table[r];
    std::string words;
    for (int16_t i = 0; i < entry.argument_count; ++i) {
      // With three arguments the second is preceded by a comma and the third by "and": "a text, a
      // number and a number".
      if (i > 0) words += i + 1 == entry.argument_count ? " and " : ", ";
      words += type_in_words(entry.argument_types[i]);
    }
    if (std::find(overloads.begin(), overloads.end(), words) == overloads.end()) overloads.push_back(words);
  }
  std::string text;
  for (size_t i = 0; i < overloads.size(); ++i) {
    if (i > 0) text += i + 1 == overloads.size() ? "; or " : "; ";
    text += overloads[i];
  }
  return text + " for " + quoted_name(op_table[row]);
}

std::string function_names() {
  std::string names;
  for (int16_t row = row_first_function; op_table[row].group != -1; ++row) {
    // Overloads of a function share a group in adjacent rows, so its name is listed once.
    if (row > row_first_function && op_table[row].group == op_table[row - 1].group) continue;
    if (!names.empty()) names += ' ';
    names += op_table[row].name;
  }
  return names;
}

std::string argument_count_in_words(int16_t row) {
  const OpEntry& entry = op_table[row];
  const std::string name = quoted_name(entry);
  // These two accept a varying number of arguments, which the single count in a row cannot
  // express.
  if (std::string_view(entry.name) == "STR") return "1 to 3 arguments for " + name;
  if (std::string_view(entry.name) == "SUBSTR") return "2 or 3 arguments for " + name;
  if (entry.argument_count == 1) return "1 argument for " + name;
  return std::to_string(entry.argument_count) + " arguments for " + name;
}

// A row of -1 means that the failure belongs to no operator or function; it must not be used as an
// index into the table.
std::string expected_for(int16_t code, int16_t row) {
  switch (code) {
    case err_unknown_value:
      return "a value: a field name, a number, a text in quotes, .T., .F., a function or a bracket";
    case err_unknown_operator:
      return "an operator (+ - * / ^ = <> # < > <= >= $ .AND. .OR.), a comma or a closing bracket";
    case err_unknown_function:
      return "one of the functions " + function_names();
    case err_right_bracket:
      return "a closing bracket";
    case err_comma_or_bracket:
      return "a comma or a closing bracket";
    case err_unterminated_string:
      return "the closing quote of the text that begins here";
    case err_parameter_count:
      return row >= 0 ? argument_count_in_words(row) : "another number of arguments";
    case err_expr_type:
      return row >= 0 ? overloads_in_words(row) : "a field of a type that expressions read";
    case err_field_name:
      return "the name of a field of the table";
    case err_data_file_name:
      return "the name of an open table";
    case err_expr_overflow:
      return "a shorter or less deeply nested expression";
    case err_expr_not_complete:
      return "the rest of the expression";
    default:
      return "an expression the engine can read";
  }
}

}  // namespace

ExprCondition::ExprCondition(DataFile& data_file) : expr_(data_file), result_(data_file.context) {}

// The result is false in every case, so that a caller can record the problem and return in one
// statement.
bool ExprCondition::refuse(uint32_t position, std::string what, std::string expected) {
  problem_ = ExprProblem{position, std::move(what), std::move(expected)};
  return false;
}

bool ExprCondition::compile(std::string_view text) {
  DbContext& context = expr_.context();
  // An error already pending would make the compilation fail at once, and the swap below would
  // then take that error for one of this text and erase it.
  if (context.error_code != 0) return refuse(0, error_text(context.error_code), "no earlier error pending");
  if (text.find_first_not_of(' ') == std::string_view::npos)
    return refuse(0, "The expression is empty", "an expression");
  // The length is passed on in 16 bits: 65537 characters would wrap to 1. Offset 0xFFFF is the
  // first character beyond the limit.
  if (text.size() > 0xFFFF)
    return refuse(0xFFFF, error_text(err_expr_overflow), expected_for(err_expr_overflow, -1));

  int16_t code = 0;
  {
    const HeldMessage held;
    expr_.set_source(StrLen(text.data(), static_cast<uint16_t>(text.size())));
    const int16_t compiled = expr_.compile();
    // Taking the code out leaves the context at 0; evaluations and compilations on it refuse to
    // start while a code is set.
    code = swap_error_code(&context, 0);
    if (compiled != 0 && code == 0) code = err_field_name;  // an unknown name kept quiet
  }
  if (code != 0) {
    const char* what = error_text(code);
    // What is missing would follow the last character, so the position is the end of the text.
    const uint32_t at =
        code == err_expr_not_complete ? static_cast<uint32_t>(text.size()) : expr_.failure_position();
    return refuse(at, what != nullptr ? what : "The expression cannot be read",
                  expected_for(code, expr_.failure_row()));
  }
  // Compilation can succeed on only the front of the text. If 3 of 4 characters were read, the
  // problem lies at offset 3, and the program is dropped because it does not stand for the whole
  // text.
  if (expr_.parsed_length() < text.size()) {
    expr_.clear_code();
    return refuse(expr_.parsed_length(), "A bracket or comma closes nothing",
                  "an operator (+ - * / ^ = <> # < > <= >= $ .AND. .OR.) or the end of the expression");
  }
  if (expr_.result_type() != type_logical) {
    // The type must be put into words before the code is cleared, which resets it to 0 and would
    // give "a value".
    const std::string type = type_in_words(expr_.result_type());
    expr_.clear_code();
    return refuse(0, "The expression's value is " + type + ", not a logical",
                  "a condition, true or false for each record (a comparison, $, .AND., .OR., .NOT.)");
  }
  problem_ = ExprProblem{};
  return true;
}

namespace {

// Holds a reference to the expression, which must outlive it and must not be recompiled while it
// is asking.
class ExprConditionAsker final : public RecordCondition::Asker {
 public:
  explicit ExprConditionAsker(const Expr& expr) : expr_(expr), record_length_(expr.data_file().record_length()) {
    // A new context has its own settings, so those that affect evaluation are copied; default
    // decimals, for instance, feed into the decimals of computed numbers.
    context_.set_date_picture(expr.context().date_picture);
    context_.default_decimals = expr.context().default_decimals;
    context_.number_width = expr.context().number_width;
  }

  RecordCondition::Answer ask(const char* record, int32_t number) override {
    int16_t value = 0;
    {
      const HeldMessage held;
      value = expr_.true_value_of(EvalRecord{record, record_length_, number}, context_, room_);
    }
    if (value < 0) {
      // Without this reset one failed record would make every later one fail too, since a run
      // returns -1 at once while its context holds an error.
      swap_error_code(&context_, 0);
      return RecordCondition::Answer::failed;
    }
    return value != 0 ? RecordCondition::Answer::accepted : RecordCondition::Answer::rejected;
  }

 private:
  const Expr& expr_;
  const uint16_t record_length_;
  // The values' room is a string of the asker's own context, as the engine's result is one of
  // its context's: it grows, and fails to grow, at the same lengths. Both live and die on the
  // asker's thread, as the pools they draw on must.
  DbContext context_;
  StrAlloc room_{&context_};
};

}  // namespace

// The program must already be compiled, because running it on a record copy does not compile it
// first, and it must read only the record.
std::unique_ptr<RecordCondition::Asker> ExprCondition::make_asker() const {
  return std::make_unique<ExprConditionAsker>(expr_);
}

int16_t ExprCondition::predicate(void* condition) {
  auto& self = *static_cast<ExprCondition*>(condition);
  const int16_t value = self.expr_.true_value(self.result_);
  // The context's code says more than the bare -1 of a failed evaluation: a stack overflow comes
  // back as -440. Unlike in an asker, the error stays set in the context.
  if (value < 0) return self.expr_.context().error_code != 0 ? self.expr_.context().error_code : value;
  return value != 0 ? res_keep_record : res_skip_record;
}

// Positions count from 0 but are shown from 1, so offset 0 reads "at character 1".
std::string describe_problem(const ExprProblem& problem) {
  return "at character " + std::to_string(problem.position + 1) + ": " + problem.what + "; expected " +
         problem.expected;
}

}  // namespace vx
