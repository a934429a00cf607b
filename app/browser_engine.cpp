#include "app/browser_engine.h"

vx::DbContext& dbContext() {
  static vx::DbContext context;
  return context;
}

vx::IndexedDataFile& dataFile() {
  static vx::IndexedDataFile data(&dbContext());
  return data;
}

vx::RecordFilter& recordFilter() {
  static vx::RecordFilter filter;
  return filter;
}
