// The engine objects the browser holds for its whole run: one context, one data file bound to
// it with no file open at start, the record filter over that data file, and the ten index
// objects of the index slots, bound to the data file, none open. They are made on first use
// and destroyed after the program's last use, the context last.
#pragma once

#include "engine/base/db_context.h"
#include "engine/data/indexed_data_file.h"
#include "engine/data/memo_file.h"
#include "engine/data/record_filter.h"
#include "engine/index/index.h"

vx::DbContext& dbContext();
vx::IndexedDataFile& dataFile();
vx::RecordFilter& recordFilter();
// The open table's memo file; closed while the table has none (its memo texts are then unknown).
vx::MemoFile& memoFile();
// The n-th of the ten Index objects, 0 <= n < 10.
vx::Index& indexObject(int n);
