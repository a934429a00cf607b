#include "app/browse_cursor.h"

#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "engine/base/error.h"
#include "engine/data/field_condition.h"
#include "engine/data/typed_value.h"
#include "engine/index/memory_order.h"
#include "engine/index/tree_walk.h"

namespace {

// The condition in force while the filter is on. It keeps the whole typed text (up to the 1023
// characters the dialog takes), so a long value is compared as typed rather than cut.
std::optional<vx::FieldCondition> condition;
FieldFilterChoices choices;
// The key the last seek handed to the index: the typed key in the index's form.
std::string soughtKey;

// The typed key in the form of the order's index: a date as CCYYMMDD, a number as the index's
// zero-filled key text; anything else, and a key typed in that form already, as typed.
std::string keyInIndexForm(const char* text) {
  vx::DataIndex* index = dataFile().selected_index();
  if (dynamic_cast<vx::MemoryOrder*>(index) != nullptr) {
    // An order sorted in memory puts the text in its own key form.
    vx::StrAlloc key(&dbContext());
    index->text_to_key(key, vx::StrPtr(text));
    return std::string(key.view());
  }
  const auto* walk = dynamic_cast<const vx::TreeWalk*>(index);
  if (index == nullptr || walk == nullptr) return text;
  return vx::seek_key_text(text, index->key_type(), walk->header().key_size, walk->header().key_decimals);
}

// The line a failure message ends with when the text was compared in another form than typed.
std::string comparedAs(const std::string& typed, const std::string& compared) {
  if (compared == typed) return "";
  return "\n\n(compared as: " + compared + ")";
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

void recordOrderEnds() {
  BrowseCursor::bottom();
  state.lastRecord = BrowseCursor::recNo();
  BrowseCursor::top();
  state.firstRecord = BrowseCursor::recNo();
}

void FieldFilterChoices::makeOn(const vx::DataFile& data,
                                std::optional<vx::FieldCondition>& condition) const {
  condition.reset();
  const int16_t number = data.field_number(vx::StrPtr(field.c_str()));
  if (number >= 1) condition.emplace(*data.field(number), type, op, value, style, caseSensitive);
}

const FieldFilterChoices& fieldFilterChoices() { return choices; }

int16_t applyFilter() {
  if (!state.caseSensitive) vx::upper_in_place(state.filterText, std::strlen(state.filterText));
  vx::IndexedDataFile& data = dataFile();
  // field_by_name reports a name the table lacks.
  if (data.field_by_name(vx::StrPtr(state.filterFieldName)) == nullptr) {
    condition.reset();
    state.filterOn = 0;
    return 0;
  }
  choices = FieldFilterChoices{
      std::string(state.filterFieldName, strnlen(state.filterFieldName, sizeof state.filterFieldName - 1)),
      state.filterFieldName[12],
      static_cast<vx::CompareOp>(state.filterOperator),
      state.filterText,
      state.matchStyle == exactMatch ? vx::MatchStyle::exact_less_trailing_blanks : vx::MatchStyle::partial,
      state.caseSensitive != 0};
  choices.makeOn(data, condition);
  return putFilterInForce(&vx::FieldCondition::predicate, &*condition);
}

int16_t putFilterInForce(vx::RecordPredicate predicate, void* argument) {
  vx::RecordFilter& filter = recordFilter();
  filter.data_file = &dataFile();
  filter.context = &dbContext();
  filter.predicate = predicate;
  filter.predicate_arg = argument;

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
  soughtKey = keyInIndexForm(text);
  const vx::StrPtr key(soughtKey.c_str());
  const int16_t result = state.filterOn ? recordFilter().seek(key) : dataFile().seek(key);
  if (result != 0) return 0;
  state.topRecord = BrowseCursor::recNo();
  paintEverythingNext();
  return 1;
}

void showFilterFailure(void* owner) {
  // A filter that failed on an engine error has not found "no records": the engine's message
  // said why, and the main window reads the table again once the command is done.
  if (dbContext().error_code != 0) return;
  std::string text = "No records that meet the condition:\n\n";
  text += state.filterText;
  text += "\n\nwere found in the file.";
  if (condition) text += comparedAs(state.filterText, condition->compared_value());
  MessageBox(static_cast<HWND>(owner), text.c_str(), "Locate Error", MB_OK | MB_ICONEXCLAMATION);
}

void showSeekFailure(void* owner) {
  std::string text = "The key value of:\n\n";
  text += state.seekText;
  text += "\n\nwas not found in the file.";
  text += comparedAs(state.seekText, soughtKey);
  MessageBox(static_cast<HWND>(owner), text.c_str(), "Seek Error", MB_OK | MB_ICONEXCLAMATION);
}
