#include "app/background_order.h"

#include <algorithm>
#include <utility>

#include "app/browser_engine.h"
#include "app/browser_state.h"
#include "app/expr_filter.h"
#include "app/index_slots.h"
#include "engine/base/error.h"
#include "engine/expr/expr_condition.h"
#include "engine/index/index.h"
#include "engine/index/tree_walk.h"

namespace {

// The recipe of the grid's order; for a count an order sorted in memory is record order over
// the same records.
OrderRecipe recipeOfGrid(bool forCounting) {
  OrderRecipe recipe;
  vx::IndexedDataFile& window = dataFile();
  recipe.table = std::string(window.file.view());
  recipe.records = state.recordCount;
  vx::DataIndex* order = window.selected_index();
  if (order != nullptr && order == sortedOrder()) {
    const std::vector<uint32_t>& records = sortedOrder()->records();
    if (forCounting) {
      recipe.records = static_cast<uint32_t>(std::min<size_t>(recipe.records, records.size()));
    } else {
      recipe.sorted = true;
      recipe.sortedRecords = records;
    }
  } else if (const auto* walk = dynamic_cast<const vx::TreeWalk*>(order); walk != nullptr) {
    recipe.indexFile = std::string(walk->file().view());
  }
  const vx::RecordFilter& filter = recordFilter();
  if (state.filterOn != 0 && filter.predicate == &vx::FieldCondition::predicate) {
    recipe.filter = OrderRecipe::Filter::field;
    recipe.fieldChoices = fieldFilterChoices();
  } else if (state.filterOn != 0 && filter.predicate == &vx::ExprCondition::predicate) {
    recipe.filter = OrderRecipe::Filter::expression;
    recipe.expression = expressionInForce();
  }
  return recipe;
}

}  // namespace

OrderRecipe OrderRecipe::ofGrid() { return recipeOfGrid(false); }
OrderRecipe OrderRecipe::ofGridForCounting() { return recipeOfGrid(true); }

OrderRecipe OrderRecipe::part(uint32_t first, uint32_t last) const {
  OrderRecipe recipe = *this;
  recipe.firstRecord = first;
  recipe.records = std::min(last, recipe.records);
  return recipe;
}

OrderWalk::OrderWalk(OrderRecipe recipe) : recipe_(std::move(recipe)), data_(&context_) {
  context_.auto_open_index = 0;
  context_.lock_before_read = 0;
}

OrderWalk::~OrderWalk() {
  expressionCondition_.reset();
  fieldCondition_.reset();
  if (index_ != nullptr) index_->close();
  index_.reset();
  data_.close();
}

bool OrderWalk::open() {
  if (data_.open(recipe_.table.c_str()) != 0 || context_.error_code != 0) return false;
  if (!recipe_.indexFile.empty()) {
    index_ = std::make_unique<vx::Index>(data_);
    if (index_->open(recipe_.indexFile.c_str()) != 0 || context_.error_code != 0) return false;
    data_.select_index(index_.get());
  }
  switch (recipe_.filter) {
    case OrderRecipe::Filter::none:
      break;
    case OrderRecipe::Filter::field:
      recipe_.fieldChoices.makeOn(data_, fieldCondition_);
      if (!fieldCondition_) return false;
      break;
    case OrderRecipe::Filter::expression:
      expressionCondition_ = std::make_unique<vx::ExprCondition>(data_);
      if (!expressionCondition_->compile(recipe_.expression)) return false;
      break;
  }
  return context_.error_code == 0;
}

int16_t OrderWalk::goToEntry(int64_t at) {
  entry_ = at;
  return data_.go(static_cast<int32_t>(recipe_.sortedRecords[static_cast<size_t>(at)]));
}

int16_t OrderWalk::top() {
  if (index_ != nullptr) return data_.top();
  if (!recipe_.sorted)
    return recipe_.records < recipe_.firstRecord ? vx::res_eof
                                                 : data_.go(static_cast<int32_t>(recipe_.firstRecord));
  if (recipe_.sortedRecords.empty()) return vx::res_eof;
  return goToEntry(0);
}

int16_t OrderWalk::goTo(int32_t n) {
  if (recipe_.sorted) {
    const auto& records = recipe_.sortedRecords;
    const auto at = std::find(records.begin(), records.end(), static_cast<uint32_t>(n));
    entry_ = at == records.end() ? -1 : at - records.begin();
  }
  return data_.go(n);
}

int16_t OrderWalk::step(int32_t direction) {
  if (recipe_.sorted) {
    const int64_t next = entry_ + direction;
    if (next < 0) return vx::res_bof;
    if (next >= static_cast<int64_t>(recipe_.sortedRecords.size())) return vx::res_eof;
    return goToEntry(next);
  }
  // Record order ends where the window's table ended when the walk was asked for, or where
  // the part of it ends.
  if (index_ == nullptr && direction > 0 && data_.record_number() >= static_cast<int32_t>(recipe_.records))
    return vx::res_eof;
  if (index_ == nullptr && direction < 0 &&
      data_.record_number() <= static_cast<int32_t>(recipe_.firstRecord))
    return vx::res_bof;
  return data_.skip(direction);
}

int16_t OrderWalk::kept() {
  if (fieldCondition_) return fieldCondition_->accepts() ? vx::res_keep_record : vx::res_skip_record;
  if (expressionCondition_) return vx::ExprCondition::predicate(expressionCondition_.get());
  return vx::res_keep_record;
}

int64_t OrderWalk::recordsAhead(int32_t direction) const {
  if (recipe_.sorted) {
    const auto size = static_cast<int64_t>(recipe_.sortedRecords.size());
    return direction > 0 ? size - entry_ - 1 : entry_;
  }
  // An index gives no place: the whole table.
  if (index_ != nullptr) return recipe_.records;
  const int64_t at = data_.record_number();
  return direction > 0 ? int64_t{recipe_.records} - at : at - 1;
}
