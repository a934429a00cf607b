// The data printout: records of the open file as a table, in the columns the grid shows.
#pragma once

#include <cstdint>

// Prints the records from `from` to `to` of the current order (the filter honoured) under the
// title line `title` and the data file's name.
void printRecords(const char* title, int32_t from, int32_t to);
