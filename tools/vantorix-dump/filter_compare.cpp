// The viewer's filter comparisons, built into this program as well: they are plain C++ on
// bytes, without Qt, and compiling the one source keeps --where comparing exactly as the
// viewer's filter does.
#include "app/filter_compare.cpp"
