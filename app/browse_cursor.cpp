#include "app/browse_cursor.h"

#include <cstring>
#include <string>
#include <string_view>

#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/filter_compare.h"
#include "app/grid.h"
#include "engine/base/error.h"
#include "engine/data/date.h"

namespace {

// What the filter's predicates compare: the field chosen in the dialog and the typed value.
// The value keeps the whole typed text (up to the 1023 characters the dialog takes), so a
// long value is compared as typed rather than cut; it is also read once as a number and as a
// date, so that a filter over many records does not read it again for each one.
struct FilterCondition {
  vx::Field* field = nullptr;
  std::string value;
  double number = 0;
  vx::Date date;
};

FilterCondition condition;

std::string_view fieldText(const vx::Field& field) { return {field.ptr(), field.len()}; }

int16_t answer(int outcome) {
  return operatorAccepts(state.filterOperator, outcome) ? vx::res_keep_record : vx::res_skip_record;
}

int16_t textExactCase(void* arg) {
  auto& c = *static_cast<FilterCondition*>(arg);
  return answer(compareExact(fieldText(*c.field), c.value));
}

int16_t textPartialCase(void* arg) {
  auto& c = *static_cast<FilterCondition*>(arg);
  return answer(comparePartial(fieldText(*c.field), c.value));
}

// The field's characters in upper case, in a buffer that lives as long as the program so
// that a filter over many records allocates only once.
std::string_view upperFieldText(const vx::Field& field) {
  static std::string copy;
  copy.assign(field.ptr(), field.len());
  upperInPlace(copy.data(), copy.size());
  return copy;
}

int16_t textExactIgnoreCase(void* arg) {
  auto& c = *static_cast<FilterCondition*>(arg);
  return answer(compareExact(upperFieldText(*c.field), c.value));
}

int16_t textPartialIgnoreCase(void* arg) {
  auto& c = *static_cast<FilterCondition*>(arg);
  return answer(comparePartial(upperFieldText(*c.field), c.value));
}

int16_t numberCompare(void* arg) {
  auto& c = *static_cast<FilterCondition*>(arg);
  const double field = readNumber(fieldText(*c.field));
  return answer(field < c.number ? -1 : (field > c.number ? 1 : 0));
}

// Dates compare as their CCYYMMDD texts, which is calendar order; a blank date (eight
// blanks) is less than every date.
int16_t dateCompare(void* arg) {
  auto& c = *static_cast<FilterCondition*>(arg);
  vx::Date field;
  field.parse(storedDate(*c.field), vx::StrPtr("CCYYMMDD"));
  return answer(compareExact(field.view(), c.date.view()));
}

using Predicate = int16_t (*)(void*);

Predicate choosePredicate(char type) {
  if (type == 'N') return numberCompare;
  if (type == 'D') return dateCompare;
  const bool exact = state.matchStyle == 2;
  if (state.caseSensitive) return exact ? textExactCase : textPartialCase;
  return exact ? textExactIgnoreCase : textPartialIgnoreCase;
}

}  // namespace

namespace BrowseCursor {

int16_t top() { return state.filterOn ? recordFilter().top() : dataFile().top(); }
int16_t bottom() { return state.filterOn ? recordFilter().bottom() : dataFile().bottom(); }
int16_t skip(int32_t n) { return state.filterOn ? recordFilter().skip(n) : dataFile().skip(n); }
int16_t goTo(int32_t record) { return dataFile().go(record); }
int32_t recNo() { return dataFile().record_number(); }
bool bof() { return dataFile().at_bof() != 0; }
bool eof() { return dataFile().at_eof() != 0; }

}  // namespace BrowseCursor

vx::StrLen storedDate(const vx::Field& field) {
  const uint16_t record = dataFile().record_length();
  const uint16_t inRecord = field.offset < record ? static_cast<uint16_t>(record - field.offset) : 0;
  return vx::StrLen(field.ptr(), inRecord < vx::date_length ? inRecord : vx::date_length);
}

void recordOrderEnds() {
  BrowseCursor::bottom();
  state.lastRecord = BrowseCursor::recNo();
  BrowseCursor::top();
  state.firstRecord = BrowseCursor::recNo();
}

int16_t applyFilter() {
  if (!state.caseSensitive) upperInPlace(state.filterText, std::strlen(state.filterText));
  vx::IndexedDataFile& data = dataFile();
  condition.field = data.field_by_name(vx::StrPtr(state.filterFieldName));
  if (condition.field == nullptr) {
    state.filterOn = 0;
    return 0;
  }
  condition.value.assign(state.filterText);
  condition.number = readNumber(condition.value);
  condition.date = vx::Date();
  condition.date.parse(vx::StrLen(condition.value.data(), static_cast<uint16_t>(condition.value.size())),
                       vx::StrPtr("MM/DD/YY"));

  vx::RecordFilter& filter = recordFilter();
  filter.data_file = &data;
  filter.context = &dbContext();
  filter.predicate = choosePredicate(state.filterFieldName[12]);
  filter.predicate_arg = &condition;

  state.filterOn = 1;
  if (BrowseCursor::top() != 0) {
    state.filterOn = 0;
    return 0;
  }
  state.firstRecord = BrowseCursor::recNo();
  BrowseCursor::bottom();
  state.lastRecord = BrowseCursor::recNo();
  BrowseCursor::goTo(state.firstRecord);
  paintEverythingNext();
  return 1;
}

int16_t seekKey(const char* text) {
  const vx::StrPtr key(text);
  const int16_t result = state.filterOn ? recordFilter().seek(key) : dataFile().seek(key);
  if (result != 0) return 0;
  state.topRecord = BrowseCursor::recNo();
  paintEverythingNext();
  return 1;
}

void showFilterFailure(void* owner) {
  std::string text = "No records that meet the condition:\n\n";
  text += state.filterText;
  text += "\n\nwere found in the file.";
  MessageBox(static_cast<HWND>(owner), text.c_str(), "Locate Error", MB_OK | MB_ICONEXCLAMATION);
}

void showSeekFailure(void* owner) {
  std::string text = "The key value of:\n\n";
  text += state.seekText;
  text += "\n\nwas not found in the file.";
  MessageBox(static_cast<HWND>(owner), text.c_str(), "Seek Error", MB_OK | MB_ICONEXCLAMATION);
}
