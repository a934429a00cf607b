// The seven record movements that the grid, the dialogs and printing use. They move the
// browser's data file in its current order (record-number order or the current index's key
// order) and, while the filter is on, through the record filter, which passes over every
// record the filter's predicate rejects. Each answers the engine's code: 0, res_eof, res_bof,
// or a negative error the engine has already shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/platform/windowing.h"
#include "engine/data/field_condition.h"
#include "engine/data/record_filter.h"

namespace BrowseCursor {

int16_t top();
int16_t bottom();
int16_t skip(int32_t n);
// Ignores the filter: the browser goes back to a record it already shows.
int16_t goTo(int32_t record);
int32_t recNo();
bool bof();
bool eof();

}  // namespace BrowseCursor

// The bookkeeping of the order's two ends, redone whenever the order changes:
// bottom, then lastRecord; top, then firstRecord. The cursor stands on the first record after.
void recordOrderEnds();

// Puts the filter of the Set Db Filter choices in force. 1 when at least one record meets it,
// else 0 with the filter off (nothing else changes). A date is read as people type it
// (typed_value.h); exact match compares a text field less its trailing blanks.
int16_t applyFilter();
// The Set Db Filter choices the last applyFilter took, as the engine compares them; they make
// the same condition on another data file open on the same table (a thread's own).
struct FieldFilterChoices {
  std::string field;
  char type = 'C';
  vx::CompareOp op = vx::CompareOp::eq;
  std::string value;
  vx::MatchStyle style = vx::MatchStyle::partial;
  bool caseSensitive = false;

  // Makes the condition on that data file's field of the name in `condition`; none when it has
  // no such field.
  void makeOn(const vx::DataFile& data, std::optional<vx::FieldCondition>& condition) const;
};
const FieldFilterChoices& fieldFilterChoices();
// Puts a filter of any kind in force: the records for which predicate(argument) keeps them. 1
// when at least one record meets it, the grid on the first; else 0 with the filter off.
int16_t putFilterInForce(vx::RecordPredicate predicate, void* argument);

// Positions on the record whose key in the selected index equals `text` (with the filter on,
// among the records that meet it). A date or a number is sought in the index's key form
// (typed_value.h). 1 and the record becomes the top grid row; else 0.
int16_t seekKey(const char* text);

// The message boxes of a filter that no record meets and of a key that was not found; each
// also says what was compared when that is not the text as typed.
void showFilterFailure(void* owner);
void showSeekFailure(void* owner);
