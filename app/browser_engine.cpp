#include "app/browser_engine.h"

vx::DbContext& dbContext() {
  static vx::DbContext context;
  return context;
}

vx::IndexedDataFile& dataFile() {
  static vx::IndexedDataFile data(&dbContext());
  return data;
}

vx::MemoFile& memoFile() {
  static vx::MemoFile memo(&dbContext());
  return memo;
}

vx::RecordFilter& recordFilter() {
  static vx::RecordFilter filter;
  return filter;
}

vx::Index& indexObject(int n) {
  // Made after the data file they are bound to, so destroyed before it.
  static vx::Index objects[] = {vx::Index(dataFile()), vx::Index(dataFile()), vx::Index(dataFile()),
                                vx::Index(dataFile()), vx::Index(dataFile()), vx::Index(dataFile()),
                                vx::Index(dataFile()), vx::Index(dataFile()), vx::Index(dataFile()),
                                vx::Index(dataFile())};
  return objects[n];
}
