// The engine objects the browser holds for its whole run: one context, one data file bound to
// it with no file open at start, and the record filter over that data file. They are made on
// first use and destroyed after the program's last use, the context last.
#pragma once

#include "engine/base/db_context.h"
#include "engine/data/indexed_data_file.h"
#include "engine/data/record_filter.h"

vx::DbContext& dbContext();
vx::IndexedDataFile& dataFile();
vx::RecordFilter& recordFilter();
