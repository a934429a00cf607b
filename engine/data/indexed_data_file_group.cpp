// The index group that opens with a data file: the index layer's side of IndexedDataFile.
//
// With auto_open_index on, opening a data file also opens the group file named after it (the
// data file's name with the extension CGP), which names indexes to open along with it. Until the
// index layer provides the group object, no group is opened.
#include "engine/data/indexed_data_file.h"

namespace vx {

int16_t IndexedDataFile::open_index_group() { return 0; }

void IndexedDataFile::destroy_index_group() {}

}  // namespace vx
